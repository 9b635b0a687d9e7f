#pragma once
// PSD files: the composite (flattened) image is read; layers are not. Readers return the
// error code (also the last error) and leave the block empty on failure.

#include <cstddef>
#include <cstdint>

#include "platform/kit/KitColor.h"
#include "platform/kit/KitPixelBlock.h"
#include "platform/kit/io/KitSource.h"

enum KitPsdColorMode : int {
    KIT_PSD_BITMAP = 0,
    KIT_PSD_GRAYSCALE = 1,
    KIT_PSD_INDEXED = 2,
    KIT_PSD_RGB = 3,
    KIT_PSD_CMYK = 4,
    KIT_PSD_MULTICHANNEL = 7,
    KIT_PSD_DUOTONE = 8,
    KIT_PSD_LAB = 9,
};

struct KitPsdInfo {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;  // colour channels x bits per channel (1 for bitmap, 8 for indexed)
    int colorMode = 0;     // KitPsdColorMode
    int channels = 0;      // channels stored in the file, extra alpha included
    int depth = 0;         // bits per channel: 1, 8 or 16
};

int KitGetPsdHeader(KitSource& source, KitPsdInfo& info);

// Reads the composite at 24 bits (R, G, B) or 8 bits. At 8 bits an indexed file gives its
// indices and colour table, grey, duotone and bitmap files their grey levels with the grey
// ramp, and colour files are quantised to 256 colours; palette (256 entries) and count
// receive the palette when given.
int KitReadPSD(KitSource& source, int bitsPerPixel, KitPixelBlock& block, KitRgbQuad* palette = nullptr,
               int* paletteCount = nullptr);

// The palette an 8-bit read of this file gives.
int KitGetPsdPalette(KitSource& source, KitRgbQuad* palette, int* count);

// Writes 24-bit R, G, B rows as an 8-bit-per-channel RGB PSD (run-length coded composite).
int KitWritePSD(KitDestination& destination, const std::uint8_t* pixels, int width, int height,
                std::size_t stride, int bitsPerPixel);
