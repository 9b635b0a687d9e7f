#pragma once
// Writes 24-bit R, G, B rows as a Windows metafile holding the picture as one bitmap record;
// flags bit 0 adds the placeable header (at 96 dpi) that most readers need to size it.
// Returns the error code (also the last error).

#include <cstddef>
#include <cstdint>

#include "platform/kit/io/KitSource.h"

int KitWriteWMF(KitDestination& destination, const std::uint8_t* pixels, int width, int height,
                std::size_t stride, int bitsPerPixel, int flags);
