#pragma once
// Fills a rectangle of a picture, clipped to it. The value is a colour 0x00BBGGRR at
// 24 bits, a palette index at 8 bits, 0 or 1 (any non-zero) at 1 bit. Non-zero on success.

#include <cstddef>
#include <cstdint>

#include "platform/kit/draw/KitRect.h"

int KitFillRect(std::uint8_t* pixels, int width, int height, std::size_t stride, int bitsPerPixel,
                const KitRect& rect, std::uint32_t value);
