#pragma once
// Writes the archive byte layout that CArchiveReader reads, into memory; callers save the
// bytes through a safe writer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CArchiveWriter {
public:
    void WriteByte(std::uint8_t value) { m_bytes.push_back(value); }
    void WriteBytes(const std::uint8_t* data, std::size_t count) { m_bytes.insert(m_bytes.end(), data, data + count); }
    void WriteInt32(std::int32_t value);
    void WriteFloat(float value);
    void WriteDouble(double value);
    // The archive's length prefix, then the bytes without a terminator.
    void WriteString(const std::string& value);

    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    void WriteLittleEndian(std::uint64_t bits, int count);

    std::vector<std::uint8_t> m_bytes;
};
