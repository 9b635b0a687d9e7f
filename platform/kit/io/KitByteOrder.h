/*
 * Reads unsigned and signed little-endian 16- and 32-bit fields from memory, and appends such
 * fields to a byte vector, least significant byte first in both directions.
 */
#pragma once
// Little-endian fields in memory, for the metafile, TGA and BMP formats.

#include <cstdint>
#include <vector>

inline std::uint32_t KitLe16(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8);
}
inline std::uint32_t KitLe32(const std::uint8_t* p)
{
    return KitLe16(p) | (KitLe16(p + 2) << 16);
}
inline std::int32_t KitLeI32(const std::uint8_t* p)
{
    return std::int32_t(KitLe32(p));
}
// The 16 bits are reinterpreted as signed, so bytes FE FF read as -2.
inline std::int16_t KitLeI16(const std::uint8_t* p)
{
    return std::int16_t(KitLe16(p));
}

inline void KitPutLe16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}
inline void KitPutLe32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    KitPutLe16(out, value & 0xFFFF);
    KitPutLe16(out, value >> 16);
}
