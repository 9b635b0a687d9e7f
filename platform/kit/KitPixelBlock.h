#pragma once
// An owned block of pixels handed out by the kit's readers and converters: rows unpadded,
// top row first; 24-bit rows are R, G, B and 32-bit rows R, G, B, A.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "platform/base/PixelBuffer.h"

struct KitPixelBlock {
    PixelBuffer pixels;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    // Bits a pixel the storage holds room for, beyond its own depth, set by a caller that
    // widens the block in place afterwards (KitExpandPaletteInPlace); kept across Release.
    int roomBitsPerPixel = 0;

    bool Empty() const { return !pixels; }
    std::size_t RowBytes() const { return (std::size_t(width) * bitsPerPixel + 7) / 8; }
    std::size_t ByteCount() const { return RowBytes() * std::size_t(height); }

    // Uninitialised storage for a width x height block; false when memory runs out.
    bool Allocate(int w, int h, int bits)
    {
        width = w;
        height = h;
        bitsPerPixel = bits;
        const std::size_t bytes = StorageBytes();
        pixels = AllocatePixelBuffer(bytes);
        if (!pixels)
            width = height = bitsPerPixel = 0;
        return bool(pixels);
    }
    // The bytes Allocate takes: the block's own, or the room asked for when that is more.
    // Room the reader does not write stays untouched, so it costs no memory until used.
    std::size_t StorageBytes() const
    {
        const std::size_t room = (std::size_t(width) * roomBitsPerPixel + 7) / 8 * std::size_t(height);
        return room > ByteCount() ? room : ByteCount();
    }
    void Release()
    {
        pixels.reset();
        width = height = bitsPerPixel = 0;
    }
};
