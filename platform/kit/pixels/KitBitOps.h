#pragma once
// 1-bit pixels: rows are packed most significant bit first, (width + 7) / 8 bytes.

#include <cstddef>
#include <cstdint>

// One byte (0 or 1) per pixel of a packed row.
void KitUnpack1BitRow(const std::uint8_t* packed, int width, std::uint8_t* unpacked);
// Non-zero on success.
int KitUnpack1Bit(const std::uint8_t* packed, int width, int height, std::size_t packedStride,
                  std::uint8_t* unpacked, std::size_t unpackedStride);
// Packs bytes (non-zero = 1) into a row; padding bits of the last byte are 0.
void KitPack1BitRow(const std::uint8_t* unpacked, int width, std::uint8_t* packed);
// Counts the 0 and 1 pixels (padding bits ignored). Non-zero on success.
int KitCount1BitPixels(const std::uint8_t* packed, int width, int height, std::size_t stride,
                       std::uint64_t* zeros, std::uint64_t* ones);
