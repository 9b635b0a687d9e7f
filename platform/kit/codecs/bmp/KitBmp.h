#pragma once
// BMP written by the kit itself: a 24-bit file with the 40-byte information header, rows
// stored bottom-up and padded to four bytes. Reading BMP is GraphicsMagick's (KitMagick.h),
// but for pictures too large for its pixel cache, which the kit reads itself.

#include <cstdint>

#include "platform/kit/KitPixelBlock.h"
#include "platform/kit/codecs/KitImageInfo.h"
#include "platform/kit/io/KitSource.h"

// Writes R, G, B rows. A resolution with unit 1 is stored as pixels per metre; without one the
// header carries 2925 per metre (75 x 39), as the program's BMP files always have.
int KitWriteBMP(KitDestination& destination, const std::uint8_t* pixels, int width, int height,
                const KitResolution* resolution = nullptr);

// Reads a BMP with a Windows information header (40 bytes or more): 1-, 4-, 8-, 16-, 24- and
// 32-bit pixels, uncompressed, with bit-field masks or run-length coded (RLE8, RLE4), top-down
// or bottom-up, exactly as GraphicsMagick reads them. Out at 24 bits (R, G, B), or as palette
// indices with the palette: at 8 bits for any indexed file, at 1 bit for a 1-bit file.
// KIT_ERR_UNSUPPORTED for any other layout or output depth; one row of the file is held at a
// time. The work is charged on the read's work meter.
int KitReadPlainBMP(KitSource& source, int bitsPerPixel, KitPixelBlock& block, KitPalette* palette = nullptr);
// Whether KitReadPlainBMP reads the file's layout at that output depth (or finds the file bad):
// false for what only the library reads (OS/2 headers, embedded JPEG or PNG, ...).
bool KitPlainBmpReads(KitSource& source, int bitsPerPixel);
