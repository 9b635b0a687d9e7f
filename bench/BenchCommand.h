#pragma once
// Subcommands of halvora-bench register themselves with one line:
//   HALVORA_BENCH_COMMAND(rgbe, "IN OUT", "convert between .hdr, .hdri and .krv", RunRgbe);
// A command returns the process exit code and prints one line naming what failed.

#include <string>
#include <vector>

using BenchArgs = std::vector<std::string>;
using BenchFunction = int (*)(const BenchArgs& args);

struct BenchCommandRegistrar {
    BenchCommandRegistrar(const char* name, const char* usage, const char* summary, BenchFunction function);
};

#define HALVORA_BENCH_COMMAND(name, usage, summary, function) \
    static const BenchCommandRegistrar bench_registrar_##name(#name, usage, summary, function)

// Prints "halvora-bench: <what>: <why>" to standard error and returns 1.
int BenchFail(const std::string& what, const std::string& why);
// A finite number that is the whole text; false for "nan", "inf", trailing characters or nothing.
bool BenchParseNumber(const std::string& text, double& value);
// A whole decimal int; false for anything else.
bool BenchParseInt(const std::string& text, int& value);
// Messages of the imaging code land in message (the last one said wins) instead of a window;
// each is answered with answer (IDOK, IDNO, ...).
void BenchKeepLastMessage(std::string& message, int answer);
// A kit error code as a reason: "the file is damaged (kit error 6)", "x.jpg: the disk is full (kit error 4)".
std::string BenchKitReason(int error);
// "cannot write the file", or "cannot write S.krv: the disk is full" when the last save noted why.
std::string BenchWriteReason();
// Lower-case extension without the dot ("" when there is none).
std::string BenchExtension(const std::string& path);
// "0", "1" or "2" as a choice; false for anything else.
bool BenchParseChoice(const std::string& text, int& choice);
// "E1,E2,..." as numbers; false when any item is not a number or the list is empty.
bool BenchParseNumbers(const std::string& text, std::vector<float>& numbers);
