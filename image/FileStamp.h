#pragma once
// What tells a file that changed from the one seen before: its size and modification time.

#include <cstdint>
#include <filesystem>
#include <string>

struct FileStamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified;
    bool operator==(const FileStamp&) const = default;

    // False when the file cannot be looked at.
    static bool Of(const std::string& path, FileStamp& stamp);
};
