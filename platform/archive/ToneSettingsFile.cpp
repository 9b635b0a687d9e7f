#include "platform/archive/ToneSettingsFile.h"

#include "platform/base/SafeFileWriter.h"

#include <cstdio>
#include <vector>

namespace {
// The file's bytes, or false with a reason; a file above the limit is not read.
bool ReadBoundedFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& reason)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        reason = "cannot open the file";
        return false;
    }
    bytes.resize(kMaxToneSettingsFileBytes + 1);
    const std::size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    bytes.resize(read);
    if (failed)
        reason = "cannot read the file";
    else if (read > kMaxToneSettingsFileBytes)
        reason = "too large";
    return reason.empty();
}
}  // namespace

bool ReadToneSettingsFile(const std::string& path, ToneSettings& settings, std::string& reason)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadBoundedFile(path, bytes, reason))
        return false;
    CArchiveReader ar(bytes);
    if (!ReadToneSettings(ar, settings)) {
        reason = ar.Error();
        return false;
    }
    return true;
}

bool WriteToneSettingsFile(const std::string& path, const ToneSettings& settings)
{
    CArchiveWriter ar;
    WriteToneSettings(ar, settings);
    CSafeFileWriter writer;
    if (!writer.Open(path) || !writer.Write(ar.Bytes().data(), ar.Bytes().size()) || !writer.Commit()) {
        writer.Abandon();
        return false;
    }
    return true;
}
