#pragma once
// Palette indices stored into the output block by their place in the file's pixel stream
// (bottom row first, as run-length coded files are), as indices or as R, G, B through the
// palette. An index past the palette makes the file corrupt, as the library finds it.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/kit/KitPixelBlock.h"
#include "platform/kit/codecs/KitImageInfo.h"

class CKitBmpIndexWriter {
public:
    CKitBmpIndexWriter(KitPixelBlock& block, const KitPalette& palette) : m_block(block), m_palette(palette) {}

    // Every pixel index 0, as the library leaves the pixels no run writes.
    void Clear()
    {
        if (m_block.bitsPerPixel == 8) {
            std::memset(m_block.pixels.get(), 0, m_block.ByteCount());
            return;
        }
        const KitRgbQuad& first = m_palette.entries[0];
        std::uint8_t* out = m_block.pixels.get();
        for (std::size_t i = 0, n = std::size_t(m_block.width) * m_block.height; i < n; ++i, out += 3)
            out[0] = first.red, out[1] = first.green, out[2] = first.blue;
    }

    // Stores count pixels from stream place `place` on, pixel i getting indexOf(i); runs may
    // go on into the next row. False when an index is past the palette.
    template <typename IndexOf>
    bool Write(std::uint64_t place, std::uint64_t count, IndexOf indexOf)
    {
        const std::uint64_t width = std::uint64_t(m_block.width);
        std::uint64_t row = place / width, x = place % width, i = 0;
        while (i < count) {
            const std::uint64_t span = count - i < width - x ? count - i : width - x;
            std::uint8_t* out = m_block.pixels.get() + std::size_t(m_block.height - 1 - row) * m_block.RowBytes();
            for (std::uint64_t end = i + span; i < end; ++i, ++x) {
                const unsigned index = indexOf(i);
                if (int(index) >= m_palette.count)
                    return false;
                Store(out, std::size_t(x), index);
            }
            x = 0, ++row;
        }
        return true;
    }

private:
    void Store(std::uint8_t* row, std::size_t x, unsigned index) const
    {
        if (m_block.bitsPerPixel == 8) {
            row[x] = std::uint8_t(index);
            return;
        }
        const KitRgbQuad& entry = m_palette.entries[index];
        row[3 * x] = entry.red, row[3 * x + 1] = entry.green, row[3 * x + 2] = entry.blue;
    }

    KitPixelBlock& m_block;
    const KitPalette& m_palette;
};
