/*
 * Reads and writes ".krs" files. Reading loads the whole file, up to the size limit, into memory,
 * parses it with ReadToneSettings, and takes the reason from the reader's error. Writing builds
 * the full stream in memory first and hands it to WriteFileSafely, so nothing reaches the disk
 * until the record is complete.
 */
#include "platform/archive/ToneSettingsFile.h"

#include "platform/base/RegularFile.h"
#include "platform/base/SafeFileWriter.h"

#include <cstdio>
#include <vector>

namespace {
// The file's bytes, or false with a reason; a file above the limit is not read.
bool ReadBoundedFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& reason)
{
    // Each read outcome maps to a reason; a file over the limit is refused before any of it is
    // parsed.
    switch (ReadSmallRegularFile(path, kMaxToneSettingsFileBytes, bytes)) {
    case SmallFileRead::kRead: return true;
    case SmallFileRead::kCannotOpen: reason = "cannot open the file"; break;
    case SmallFileRead::kCannotRead: reason = "cannot read the file"; break;
    case SmallFileRead::kTooLarge: reason = "too large"; break;
    }
    return false;
}
}  // namespace

bool ReadToneSettingsFile(const std::string& path, ToneSettings& settings, std::string& reason)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadBoundedFile(path, bytes, reason))
        return false;
    CArchiveReader ar(bytes);
    // ReadToneSettings assigns settings only on success, so here settings keep their old contents
    // and reason holds the reader's error.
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
    return WriteFileSafely(path, ar.Bytes().data(), ar.Bytes().size());
}
