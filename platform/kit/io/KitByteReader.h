#pragma once
// Bounded reads of big-endian fields from a kit source: every read says whether the bytes
// were there, and skips never pass the end of the data.

#include <cstddef>
#include <cstdint>

#include "platform/kit/io/KitSource.h"

class KitByteReader {
public:
    explicit KitByteReader(KitSource& source) : m_source(source) {}

    bool Bytes(void* out, std::size_t count) { return m_source.Read(out, count) == count; }
    bool U8(std::uint32_t& value) { return Big(value, 1); }
    bool U16(std::uint32_t& value) { return Big(value, 2); }
    bool U32(std::uint32_t& value) { return Big(value, 4); }
    bool U64(std::uint64_t& value)
    {
        std::uint32_t high = 0, low = 0;
        if (!U32(high) || !U32(low))
            return false;
        value = (std::uint64_t(high) << 32) | low;
        return true;
    }
    bool Skip(std::uint64_t count)
    {
        return count <= Remaining() && m_source.Seek(m_source.Position() + count);
    }
    std::uint64_t Remaining() const
    {
        return m_source.Size() > m_source.Position() ? m_source.Size() - m_source.Position() : 0;
    }

private:
    bool Big(std::uint32_t& value, std::size_t count)
    {
        std::uint8_t bytes[4] = {};
        if (!Bytes(bytes, count))
            return false;
        value = 0;
        for (std::size_t i = 0; i < count; ++i)
            value = (value << 8) | bytes[i];
        return true;
    }

    KitSource& m_source;
};
