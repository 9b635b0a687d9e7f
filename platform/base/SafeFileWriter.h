#pragma once
// Writes a file so that a failure never harms what was there: the bytes go to a temporary
// file in the destination folder, and only a fully written and closed file is renamed over
// the target. Abandoning the writer (or a failed commit) removes the temporary.

#include <cstdio>
#include <string>

class CSafeFileWriter {
public:
    CSafeFileWriter() = default;
    ~CSafeFileWriter();
    CSafeFileWriter(const CSafeFileWriter&) = delete;
    CSafeFileWriter& operator=(const CSafeFileWriter&) = delete;

    // Creates the temporary beside path; false when the folder cannot take a new file.
    bool Open(const std::string& path);
    std::FILE* File() const { return m_file; }
    bool Write(const void* data, std::size_t size);
    // Flushes, closes and renames over the target; false (and the target untouched) on any failure.
    bool Commit();
    void Abandon();

private:
    std::FILE* m_file = nullptr;
    std::string m_target;
    std::string m_temporary;
};
