/*
 * Appends values to a byte vector in the layout CArchiveReader decodes: little-endian integers,
 * IEEE bit patterns copied through memcpy, and length-prefixed strings.
 */
#include "platform/archive/ArchiveWriter.h"

#include <cstring>

void CArchiveWriter::WriteLittleEndian(std::uint64_t bits, int count)
{
    for (int i = 0; i < count; ++i)
        m_bytes.push_back(std::uint8_t(bits >> (8 * i)));
}

void CArchiveWriter::WriteInt32(std::int32_t value)
{
    WriteLittleEndian(std::uint32_t(value), 4);
}

void CArchiveWriter::WriteFloat(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteLittleEndian(bits, 4);
}

void CArchiveWriter::WriteDouble(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteLittleEndian(bits, 8);
}

void CArchiveWriter::WriteString(const std::string& value)
{
    const std::size_t length = value.size();
    // Length 254 takes one byte; 255 through 0xFFFD take FF and two bytes; longer strings take FF
    // FF FF and four bytes, so the two-byte form never holds the FFFF escape.
    if (length < 0xFF) {
        WriteByte(std::uint8_t(length));
    } else if (length < 0xFFFE) {
        WriteByte(0xFF);
        WriteLittleEndian(length, 2);
    } else {
        WriteByte(0xFF);
        WriteLittleEndian(0xFFFF, 2);
        WriteLittleEndian(std::uint32_t(length), 4);
    }
    m_bytes.insert(m_bytes.end(), value.begin(), value.end());
}
