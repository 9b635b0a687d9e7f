#pragma once
// Reduction of 24-bit pixels to at most maxColors palette entries (2..256). A picture with
// that few distinct colours keeps them exactly; otherwise a median cut picks the palette.
// Non-zero on success; palette receives the colours (unused entries zeroed) and count their number.

#include <cstddef>
#include <cstdint>

#include "platform/kit/KitColor.h"

int KitQuantizeTo8(const std::uint8_t* rgb, int width, int height, std::size_t rgbStride, int maxColors,
                   KitRgbQuad* palette, int* count, std::uint8_t* indices, std::size_t indexStride);
