#pragma once
// Builds archive streams byte by byte from a layout in a test, independent of the program's
// writer: little-endian integers, IEEE floats and doubles, length-prefixed strings.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class StreamBytes {
public:
    StreamBytes& Byte(std::uint8_t v)
    {
        m_bytes.push_back(v);
        return *this;
    }
    StreamBytes& Int32(std::int32_t v) { return Raw(std::uint32_t(v), 4); }
    StreamBytes& Float(float v)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return Raw(bits, 4);
    }
    StreamBytes& Double(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        return Raw(bits, 8);
    }
    // Short form only (below 255 bytes); longer prefixes are spelled out with Byte and Raw.
    StreamBytes& String(const std::string& s)
    {
        Byte(std::uint8_t(s.size()));
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
        return *this;
    }
    StreamBytes& Raw(std::uint64_t bits, int count)
    {
        for (int i = 0; i < count; ++i)
            m_bytes.push_back(std::uint8_t(bits >> (8 * i)));
        return *this;
    }
    StreamBytes& Append(const StreamBytes& other)
    {
        m_bytes.insert(m_bytes.end(), other.m_bytes.begin(), other.m_bytes.end());
        return *this;
    }
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};
