#pragma once
// Byte sources and destinations for the kit's readers and writers. A source reads a file or
// a block of memory; a destination writes a file safely (see CSafeFileWriter).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/base/SafeFileWriter.h"

class KitSource {
public:
    static std::unique_ptr<KitSource> FromFile(const std::string& path);
    static std::unique_ptr<KitSource> FromMemory(const std::uint8_t* data, std::size_t size);
    ~KitSource();
    KitSource(const KitSource&) = delete;
    KitSource& operator=(const KitSource&) = delete;

    // Bytes actually read; fewer than asked at the end of the data.
    std::size_t Read(void* buffer, std::size_t size);
    bool Rewind();
    // Moves to an absolute offset (at most the size); false when that cannot be done.
    bool Seek(std::uint64_t offset);
    // Total size in bytes.
    std::uint64_t Size() const { return m_size; }
    std::uint64_t Position() const { return m_position; }

private:
    KitSource() = default;
    std::FILE* m_file = nullptr;
    const std::uint8_t* m_memory = nullptr;
    std::uint64_t m_size = 0;
    std::uint64_t m_position = 0;
};

class KitDestination {
public:
    bool Open(const std::string& path, LinkRule links) { return m_writer.Open(path, links); }
    bool Write(const void* data, std::size_t size);
    // Moves the write position, for writers that go back to fill in a header or a table (TIFF,
    // PSD); a gap left by moving past the end reads as zeros.
    bool Seek(std::uint64_t offset);
    std::uint64_t Position() const { return m_position; }
    // Bytes from the start to the furthest write.
    std::uint64_t Size() const { return m_size; }
    bool Flush();
    bool Failed() const { return m_failed; }
    // Commits the file; false when any write failed or the file cannot be put in place.
    bool Close();

private:
    CSafeFileWriter m_writer;
    bool m_failed = false;
    std::uint64_t m_position = 0;
    std::uint64_t m_size = 0;
};

// Sets the last error: KIT_ERR_FILE_OPEN when the path is empty or cannot be opened.
std::unique_ptr<KitSource> KitOpenFileSource(const std::string& path);
bool KitSeekSource(KitSource& source);
void KitCloseSource(std::unique_ptr<KitSource>& source);
std::unique_ptr<KitDestination> KitOpenFileDestination(const std::string& path, LinkRule links = LinkRule::kFollow);
// Sets KIT_ERR_WRITE and returns false when the file could not be completed.
bool KitCloseDestination(std::unique_ptr<KitDestination>& destination);
