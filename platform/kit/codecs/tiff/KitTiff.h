#pragma once
// TIFF reading and writing through libtiff: pages, 1-, 8- and 24-bit pixels, resolution
// with its unit, and compression codes.

#include <cstdint>

#include "platform/kit/KitPixelBlock.h"
#include "platform/kit/codecs/KitImageInfo.h"
#include "platform/kit/codecs/tiff/KitTiffDirectoryChain.h"
#include "platform/kit/io/KitSource.h"

// Header of one page (0 = first): size, bits (bits per sample x samples) and resolution
// rounded to whole units with the TIFF ResolutionUnit (1 none, 2 inch, 3 cm). Pages are
// reached by walking the directory chain only as far as the page (KitTiffDirectoryChain.h):
// a page past the end or past kKitTiffMaxPages is KIT_ERR_BAD_PARAM, a chain that loops or
// leaves the file before the page KIT_ERR_CORRUPT.
int KitGetTiffInfo(KitSource& source, int page, KitImageInfo& info);

// Pages in the file, counted up to kKitTiffMaxPages (no later page is read either); a chain
// that loops or leaves the file is KIT_ERR_CORRUPT.
int KitCountTiffPages(KitSource& source, int& count);

// Reads one page at 24 bits (R, G, B, any photometric), 8 bits (palette or grey pages, one
// index a pixel, palette filled) or 1 bit (bilevel pages, packed, 1 = black). Returns the
// error code (also the last error); the block stays empty on failure. firstPage, when given,
// receives what KitGetTiffInfo(source, 0) gives (empty when the read did not get that far),
// from the same opening of the file. The page is turned upright as its Orientation says by
// flips alone: the transposed orientations read like their upright twins (5 as 1, 6 as 2, 7 as
// 3, 8 as 4), as libtiff's RGBA reader turns them.
int KitReadTIFF(KitSource& source, int page, int bitsPerPixel, KitPixelBlock& block, KitPalette* palette = nullptr,
                KitImageInfo* firstPage = nullptr);

struct KitTiffWriteOptions {
    int bitsPerPixel = 24;                 // 1 (1 = black), 8 (palette or grey) or 24
    const KitPalette* palette = nullptr;   // 8 bits: palette colours; grey when null
    int compression = 1;                   // TIFF Compression code: 1, 2..4 (1-bit), 5, 7, 8, 32773, 32946
    KitResolution resolution;              // TIFF unit; no resolution tags when x or y is 0
};

int KitWriteTIFF(KitDestination& destination, const std::uint8_t* pixels, int width, int height,
                 const KitTiffWriteOptions& options);
