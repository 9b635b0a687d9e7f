#pragma once
// BMP written by the kit itself: a 24-bit file with the 40-byte information header, rows
// stored bottom-up and padded to four bytes. Reading BMP is GraphicsMagick's (KitMagick.h),
// but for pictures too large for its pixel cache, which the kit reads itself when plain.

#include <cstdint>

#include "platform/kit/KitPixelBlock.h"
#include "platform/kit/codecs/KitImageInfo.h"
#include "platform/kit/io/KitSource.h"

// Writes R, G, B rows. A resolution with unit 1 is stored as pixels per metre; without one the
// header carries 2925 per metre (75 x 39), as the program's BMP files always have.
int KitWriteBMP(KitDestination& destination, const std::uint8_t* pixels, int width, int height,
                const KitResolution* resolution = nullptr);

// Reads an uncompressed 1-, 8- or 24-bit file (information header of 40 bytes or more) a row
// at a time: at 24 bits (R, G, B, through the palette for indexed files), or at the file's own
// 8 or 1 bits with its palette. KIT_ERR_UNSUPPORTED for any other layout.
int KitReadPlainBMP(KitSource& source, int bitsPerPixel, KitPixelBlock& block, KitPalette* palette = nullptr);
