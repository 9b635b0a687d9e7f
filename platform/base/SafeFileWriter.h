#pragma once
// Writes a file so that a failure never harms what was there: the bytes go to a temporary
// file in the destination folder, and only a fully written, synced and closed file is renamed
// over the target. Abandoning the writer (or a failed commit) removes the temporary.
// A symbolic link is followed and its final target replaced, so the link stays; a target
// that exists and is not a regular file (FIFO, device, folder, socket) is refused. Opening
// also removes temporaries that a killed save of ours left in that folder.

#include <cstdio>
#include <string>

class CSafeFileWriter {
public:
    CSafeFileWriter() = default;
    ~CSafeFileWriter();
    CSafeFileWriter(const CSafeFileWriter&) = delete;
    CSafeFileWriter& operator=(const CSafeFileWriter&) = delete;

    // Creates the temporary beside the target; false when the target cannot be a regular file
    // or the folder cannot take a new file.
    bool Open(const std::string& path);
    std::FILE* File() const { return m_file; }
    bool Write(const void* data, std::size_t size);
    // Flushes, syncs, closes and renames over the target; false (and the target untouched) on any failure.
    bool Commit();
    void Abandon();

private:
    std::FILE* m_file = nullptr;
    std::string m_target;
    std::string m_temporary;
};

// The whole of data as the file at path, through a CSafeFileWriter; false, and the old file
// untouched, on any failure.
bool WriteFileSafely(const std::string& path, const void* data, std::size_t size);
