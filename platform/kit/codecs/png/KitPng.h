#pragma once
// PNG reading and writing through libpng, and the queue of text chunks for the next write.

#include <cstdint>
#include <string>

#include "platform/kit/KitPixelBlock.h"
#include "platform/kit/codecs/KitImageInfo.h"
#include "platform/kit/io/KitSource.h"

enum KitPngTextCompression : int { KIT_PNG_TEXT_NONE = -1, KIT_PNG_TEXT_ZLIB = 0 };

// Width, height, bits per pixel (bit depth x channels), colour type and pHYs resolution
// (unit 1 per metre, 0 when unspecified or absent).
int KitGetPngInfo(KitSource& source, KitImageInfo& info);

// Width, height, bits per pixel and colour type from the signature and IHDR alone (the first
// 33 bytes): no chunk walk, no resolution. The source is read from where it stands.
int KitGetPngHeader(KitSource& source, KitImageInfo& info);

// Reads the PNG at 24 (R, G, B) or 32 (R, G, B, A) bits per pixel whatever its own colour
// type and depth; at 8 bits a palette or grey file as one index a pixel, and at 1 bit a
// 1-bit grey or palette file as packed rows, filling palette (when given) with its colours.
// Returns the error code (also the last error); the block stays empty on failure. header,
// when given, receives what KitGetPngInfo gives, from the same pass over the file (empty when
// the read did not get that far).
int KitReadPNG(KitSource& source, int bitsPerPixel, KitPixelBlock& block, KitPalette* palette = nullptr,
               KitImageInfo* header = nullptr);

// Text chunks queued here go into the next PNG written on this thread, in order.
void KitClearPngText();
void KitAddPngText(const std::string& text, const std::string& keyword, int compression);

struct KitPngWriteOptions {
    int bitsPerPixel = 24;            // 1 and 8 (palette or grey), 24 (RGB), 32 (RGBA)
    std::size_t stride = 0;           // bytes between rows; 0 for unpadded rows
    const KitPalette* palette = nullptr;   // 1 and 8 bits: palette colours, else grey
    const KitResolution* resolution = nullptr;  // pHYs, unit 1 per metre; none when null
};

// Writes the rows with the queued text. Returns the error code (also the last error).
int KitWritePNG(KitDestination& destination, const std::uint8_t* pixels, int width, int height,
                const KitPngWriteOptions& options);
// 24- or 32-bit rows stride bytes apart, without resolution.
int KitWritePNG(KitDestination& destination, const std::uint8_t* pixels, int width, int height,
                std::size_t stride, int bitsPerPixel);
