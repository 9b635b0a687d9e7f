#pragma once
// Truevision TGA, read and written by the kit itself: colour-mapped, true-colour and grey
// pictures, uncompressed or run-length coded, at 8, 15, 16, 24 and 32 bits a pixel, with the
// rows stored from the bottom (the default) or the top and the columns from either side.
// Readers return the error code (also the last error) and leave the block empty on failure.

#include <cstdint>

#include "platform/kit/KitPixelBlock.h"
#include "platform/kit/codecs/KitImageInfo.h"
#include "platform/kit/io/KitSource.h"

// Reads at 24 bits (R, G, B; alpha dropped) or 8 bits (indices: a colour-mapped file keeps its
// colours, a grey file gets the grey ramp, a true-colour file is reduced to 256 colours).
int KitReadTGA(KitSource& source, int bitsPerPixel, KitPixelBlock& block, KitPalette* palette = nullptr);

struct KitTgaWriteOptions {
    int bitsPerPixel = 24;                // 24: R, G, B; 8: indices into palette
    const KitPalette* palette = nullptr;
    bool runLength = false;
    bool topFirst = false;                // rows stored top row first (origin bit set)
};

int KitWriteTGA(KitDestination& destination, const std::uint8_t* pixels, int width, int height,
                const KitTgaWriteOptions& options);
