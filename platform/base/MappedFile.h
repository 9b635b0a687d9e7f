#pragma once
// A read-only view of an open file from its current position to its end, mapped into memory
// where the file allows it. Large readers use it to avoid copying (and faulting in) a
// second buffer the size of the file.

#include <cstddef>
#include <cstdint>
#include <cstdio>

class CMappedFile {
public:
    CMappedFile() = default;
    ~CMappedFile();
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    // Maps at most limit bytes from the stream's position. False when the stream is not a
    // regular file (a pipe, memory) or cannot be mapped: read it instead.
    bool MapRest(std::FILE* file, std::size_t limit);
    const std::uint8_t* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }

private:
    void* m_base = nullptr;
    std::size_t m_length = 0;
    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
};
