/*
 * Converts between packed 1-bit rows, whose most significant bit is the leftmost pixel, and one
 * byte per pixel, and counts set pixels. Rows are independent, so whole-picture unpacking runs
 * them through OpenMP in parallel whenever KitWorthParallel judges the pixel count large enough.
 */
#include "platform/kit/pixels/KitBitOps.h"

#include <bit>

#include "platform/kit/KitError.h"
#include "platform/kit/KitParallel.h"

void KitUnpack1BitRow(const std::uint8_t* packed, int width, std::uint8_t* unpacked)
{
    // Whole bytes are unpacked eight bits at a time and the tail bit by bit. For width 10, byte 0
    // fills pixels 0 to 7, and bits 7 and 6 of byte 1 give pixels 8 and 9.
    const int whole = width / 8;
    for (int i = 0; i < whole; ++i) {
        const unsigned byte = packed[i];
        std::uint8_t* out = unpacked + i * 8;
        for (int bit = 0; bit < 8; ++bit)
            out[bit] = std::uint8_t((byte >> (7 - bit)) & 1u);
    }
    for (int x = whole * 8; x < width; ++x)
        unpacked[x] = std::uint8_t((packed[x >> 3] >> (7 - (x & 7))) & 1u);
}

int KitUnpack1Bit(const std::uint8_t* packed, int width, int height, std::size_t packedStride,
                  std::uint8_t* unpacked, std::size_t unpackedStride)
{
    if (!packed || !unpacked || width <= 0 || height <= 0) {
        KitSetLastError(KIT_ERR_BAD_PARAM);
        return 0;
    }
#pragma omp parallel for schedule(static) if (KitWorthParallel(std::size_t(width) * std::size_t(height)))
    for (int y = 0; y < height; ++y)
        KitUnpack1BitRow(packed + std::size_t(y) * packedStride, width, unpacked + std::size_t(y) * unpackedStride);
    return 1;
}

void KitPack1BitRow(const std::uint8_t* unpacked, int width, std::uint8_t* packed)
{
    const int bytes = (width + 7) / 8;
    for (int i = 0; i < bytes; ++i) {
        unsigned byte = 0;
        const int first = i * 8;
        // The last byte stops at the width, so its padding bits stay 0.
        const int last = first + 8 < width ? first + 8 : width;
        for (int x = first; x < last; ++x)
            byte |= (unpacked[x] ? 1u : 0u) << (7 - (x - first));
        packed[i] = std::uint8_t(byte);
    }
}

int KitCount1BitPixels(const std::uint8_t* packed, int width, int height, std::size_t stride,
                       std::uint64_t* zeros, std::uint64_t* ones)
{
    if (!packed || width <= 0 || height <= 0) {
        KitSetLastError(KIT_ERR_BAD_PARAM);
        return 0;
    }
    const int whole = width / 8;
    const int rest = width % 8;
    // The mask keeps only the top rest bits of the final byte; for example, rest 3 gives 0xE0, so
    // padding bits are never counted.
    const unsigned restMask = rest ? (0xFFu << (8 - rest)) & 0xFFu : 0u;
    std::uint64_t count = 0;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = packed + std::size_t(y) * stride;
        for (int i = 0; i < whole; ++i)
            count += unsigned(std::popcount(unsigned(row[i])));
        if (rest)
            count += unsigned(std::popcount(unsigned(row[whole]) & restMask));
    }
    const std::uint64_t total = std::uint64_t(width) * std::uint64_t(height);
    if (ones)
        *ones = count;
    if (zeros)
        *zeros = total - count;
    return 1;
}
