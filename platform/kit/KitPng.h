#pragma once
// PNG reading and writing through libpng, and the queue of text chunks for the next write.

#include <cstdint>
#include <string>

#include "platform/kit/KitPixelBlock.h"
#include "platform/kit/KitSource.h"

enum KitPngTextCompression : int { KIT_PNG_TEXT_NONE = -1, KIT_PNG_TEXT_ZLIB = 0 };

// Reads the PNG at 24 (R, G, B) or 32 (R, G, B, A) bits per pixel whatever its own colour
// type and depth. Returns the error code (also the last error); the block stays empty on failure.
int KitReadPNG(KitSource& source, int bitsPerPixel, KitPixelBlock& block);

// Text chunks queued here go into the next PNG written on this thread, in order.
void KitClearPngText();
void KitAddPngText(const std::string& text, const std::string& keyword, int compression);

// Writes 24- or 32-bit rows (stride bytes apart) as an RGB or RGBA PNG with the queued text.
// Returns the error code (also the last error).
int KitWritePNG(KitDestination& destination, const std::uint8_t* pixels, int width, int height,
                std::size_t stride, int bitsPerPixel);
