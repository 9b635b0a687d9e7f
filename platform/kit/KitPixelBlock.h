#pragma once
// An owned block of pixels handed out by the kit's readers and converters: rows unpadded,
// top row first; 24-bit rows are R, G, B and 32-bit rows R, G, B, A.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "platform/base/HugePages.h"

struct KitPixelBlock {
    std::unique_ptr<std::uint8_t[]> pixels;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;

    bool Empty() const { return !pixels; }
    std::size_t RowBytes() const { return (std::size_t(width) * bitsPerPixel + 7) / 8; }
    std::size_t ByteCount() const { return RowBytes() * std::size_t(height); }

    // Uninitialised storage for a width x height block; false when memory runs out.
    bool Allocate(int w, int h, int bits)
    {
        width = w;
        height = h;
        bitsPerPixel = bits;
        pixels.reset(new (std::nothrow) std::uint8_t[ByteCount()]);
        if (!pixels)
            width = height = bitsPerPixel = 0;
        else
            AdviseHugePages(pixels.get(), ByteCount());
        return bool(pixels);
    }
    void Release() { *this = KitPixelBlock(); }
};
