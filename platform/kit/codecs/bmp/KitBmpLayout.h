#pragma once
// What the kit's own BMP reader needs of a file's headers: size, row order, pixel coding,
// palette and channel masks. Only Windows information headers (40 bytes or more) with
// uncompressed, bit-field or run-length coded pixels are described; anything else is the
// library's.

#include <cstddef>
#include <cstdint>

#include "platform/kit/codecs/KitImageInfo.h"
#include "platform/kit/io/KitSource.h"

enum class KitBmpCoding { kPlain, kRle8, kRle4 };

// One colour channel of a 16- or 32-bit pixel: its mask, and the shift that moves the mask's
// top bit to bit 31. Scaled to 8 bits as GraphicsMagick scales it, so both readers agree.
struct KitBmpChannel {
    std::uint32_t mask = 0;
    int shift = 0;
    bool eightBits = false;  // the mask's top run of bits is exactly eight long

    static KitBmpChannel FromMask(std::uint32_t mask);
    std::uint8_t Scale(std::uint32_t pixel) const
    {
        std::uint32_t value = ((pixel & mask) << shift) >> 16;
        if (eightBits)
            value |= value >> 8;
        return std::uint8_t(value / 257);
    }
};

struct KitBmpLayout {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bits = 0;
    KitBmpCoding coding = KitBmpCoding::kPlain;
    std::uint32_t pixelStart = 0;
    std::size_t fileRowBytes = 0;  // uncompressed rows only
    KitPalette palette;            // 1-, 4- and 8-bit files
    KitBmpChannel red, green, blue;  // 16- and 32-bit files
    bool byteChannels = false;       // 32-bit B, G, R, X: the bytes are the colours

    bool Indexed() const { return bits <= 8; }
};

// KIT_ERR_UNSUPPORTED for a file the kit does not read, KIT_ERR_TOO_LARGE past the picture
// cap, KIT_ERR_READ when the file is shorter than its header or uncompressed rows, and
// KIT_ERR_CORRUPT for a layout no reader can make sense of.
int KitParseBmpLayout(KitSource& source, KitBmpLayout& layout);
