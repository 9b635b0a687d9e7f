#pragma once
// Which file a name stands for, so that a change acts only on the file it recorded and never on
// whatever took the name meanwhile: the device and inode, with the size (and, where the file
// could have been rewritten in place, its modification time).

#include <cstdint>
#include <string>

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;  // nanoseconds since the epoch
    bool operator==(const FileIdentity&) const = default;
    // The same file, not rewritten: device, inode and size agree.
    bool SameFile(const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode && size == other.size;
    }
};

// The regular file name inside the open folder folderFd, never through a link; false (errno set,
// ENOENT for anything not a regular file) when there is none.
bool FileIdentityAt(int folderFd, const std::string& name, FileIdentity& identity);
// The same for a path, the last name not followed.
bool FileIdentityOf(const std::string& path, FileIdentity& identity);
