// memory dump FILE: the memory-slot store as read, "[name]" then its "key=value" lines (the
// lines the store keeps without reading them are not shown).
// memory copy IN OUT: reads IN and writes it again as the Tone Mapping dialog does at its end.

#include "bench/BenchCommand.h"

#include "platform/archive/IniStore.h"

#include <cstdio>
#include <string>

namespace {
int Dump(const std::string& path)
{
    CIniStore store;
    std::string reason;
    if (!store.ReadFile(path, &reason))
        return BenchFail(path, reason);
    for (const CIniStore::Section& section : store.Sections()) {
        std::printf("[%s]\n", section.name.c_str());
        for (const CIniStore::Entry& entry : section.entries)
            if (!entry.kept)
                std::printf("%s=%s\n", entry.key.c_str(), entry.value.c_str());
    }
    return 0;
}

int Copy(const std::string& in, const std::string& out)
{
    CIniStore store;
    std::string reason;
    if (!store.ReadFile(in, &reason))
        return BenchFail(in, reason);
    if (!store.WriteFile(out))
        return BenchFail(out, BenchWriteReason());
    return 0;
}

int RunMemory(const BenchArgs& args)
{
    if (args.size() == 2 && args[0] == "dump")
        return Dump(args[1]);
    if (args.size() == 3 && args[0] == "copy")
        return Copy(args[1], args[2]);
    std::fprintf(stderr, "usage: halvora-bench memory dump FILE | memory copy IN OUT\n");
    return 2;
}
}  // namespace

HALVORA_BENCH_COMMAND(memory, "dump FILE | copy IN OUT",
                      "print a memory-slot store as read, or read and write it again as the dialog does", RunMemory);
