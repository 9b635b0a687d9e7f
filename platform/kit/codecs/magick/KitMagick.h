#pragma once
// BMP, PCX, WBMP, Kodak Photo CD and Windows metafiles through GraphicsMagick, with its
// resource limits set to the program's picture limits; only BMP is written by the kit itself
// (KitBmp.h). Readers return the error code (also the last error) and leave the block empty
// on failure.

#include <cstdint>

#include "platform/kit/KitPixelBlock.h"
#include "platform/kit/codecs/KitDetect.h"
#include "platform/kit/codecs/KitImageInfo.h"
#include "platform/kit/io/KitSource.h"

// Loads and starts the library with those limits; once, and by every reader and writer here
// first. False when the library cannot be loaded: its files then read as unsupported.
bool KitInitialiseMagick();

// Reads a file of the given KitFormat (BMP, PCX, WBMP, PCD or WMF) at 24 bits (R, G, B),
// 8 bits (indices; palette files keep their palette, others are reduced to 256 colours) or
// 1 bit (two-colour files, packed, bit = palette index). Photo CD gives its 768 x 512 base
// image; a metafile is rendered at its natural size.
int KitReadMagick(KitSource& source, int format, int bitsPerPixel, KitPixelBlock& block,
                  KitPalette* palette = nullptr);

struct KitMagickWriteOptions {
    int bitsPerPixel = 24;                     // 24: R, G, B; 8: indices into palette
    const KitPalette* palette = nullptr;
    const KitResolution* resolution = nullptr; // BMP only: per metre (unit 1)
};

// Writes BMP (always 24-bit, through KitWriteBMP), PCX or WBMP (WBMP: pixels that are not
// black become white).
int KitWriteMagick(KitDestination& destination, int format, const std::uint8_t* pixels, int width, int height,
                   const KitMagickWriteOptions& options);
