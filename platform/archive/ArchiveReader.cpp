/*
 * Decodes little-endian values and length-prefixed strings from a byte span. Every read goes
 * through Take, which checks the bytes left and advances the position, so the first failure blocks
 * all later reads and keeps its reason.
 */
#include "platform/archive/ArchiveReader.h"

#include <cstring>

namespace {
constexpr const char* kEndsEarly = "ends early";
constexpr const char* kStringTooLong = "string too long";

std::uint32_t LittleEndian32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
}  // namespace

const std::uint8_t* CArchiveReader::Take(std::size_t count)
{
    if (Failed())
        return nullptr;
    // Comparing count with Remaining, rather than adding it to the position, cannot overflow on a
    // huge count; on failure the position stays where it was.
    if (count > Remaining()) {
        m_error = kEndsEarly;
        return nullptr;
    }
    const std::uint8_t* p = m_bytes.data() + m_position;
    m_position += count;
    return p;
}

void CArchiveReader::Fail(const char* reason)
{
    // Only the first reason is kept, so a later validation failure never hides the read that
    // failed first.
    if (!Failed())
        m_error = reason;
}

bool CArchiveReader::Skip(std::size_t count)
{
    return Take(count) != nullptr;
}

bool CArchiveReader::ReadByte(std::uint8_t& value)
{
    const std::uint8_t* p = Take(1);
    if (p)
        value = *p;
    return p != nullptr;
}

bool CArchiveReader::ReadInt32(std::int32_t& value)
{
    const std::uint8_t* p = Take(4);
    if (p)
        value = std::int32_t(LittleEndian32(p));
    return p != nullptr;
}

bool CArchiveReader::ReadFloat(float& value)
{
    const std::uint8_t* p = Take(4);
    if (p) {
        const std::uint32_t bits = LittleEndian32(p);
        std::memcpy(&value, &bits, sizeof value);
    }
    return p != nullptr;
}

bool CArchiveReader::ReadDouble(double& value)
{
    const std::uint8_t* p = Take(8);
    if (p) {
        // The first four bytes form the low half and the next four the high half of the 64-bit
        // pattern.
        const std::uint64_t bits = std::uint64_t(LittleEndian32(p)) | std::uint64_t(LittleEndian32(p + 4)) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return p != nullptr;
}

bool CArchiveReader::ReadBytes(std::uint8_t* out, std::size_t count)
{
    const std::uint8_t* p = Take(count);
    // A zero count takes nothing and succeeds even at the end of the stream; memcpy is skipped
    // then, so out is not touched.
    if (p && count > 0)
        std::memcpy(out, p, count);
    return p != nullptr;
}

bool CArchiveReader::ReadString(std::string& value, std::size_t maxLength)
{
    // One byte below 0xFF, else 0xFF and a 16-bit length below 0xFFFF, else 0xFFFF and 32 bits.
    std::uint8_t shortLength = 0;
    if (!ReadByte(shortLength))
        return false;
    std::size_t length = shortLength;
    // Length 300 is stored as FF 2C 01; a length of 0xFFFF or more is stored as FF FF FF followed
    // by four bytes.
    if (shortLength == 0xFF) {
        const std::uint8_t* p = Take(2);
        if (!p)
            return false;
        length = std::size_t(p[0]) | std::size_t(p[1]) << 8;
        if (length == 0xFFFF) {
            const std::uint8_t* q = Take(4);
            if (!q)
                return false;
            length = LittleEndian32(q);
        }
    }
    // The length is checked before Take, so a damaged prefix claiming gigabytes fails without
    // allocating; value stays unchanged on every failure.
    if (length > maxLength) {
        Fail(kStringTooLong);
        return false;
    }
    const std::uint8_t* text = Take(length);
    if (!text)
        return false;
    value.assign(reinterpret_cast<const char*>(text), length);
    return true;
}
