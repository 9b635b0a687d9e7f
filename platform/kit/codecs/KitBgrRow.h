#pragma once
// Rows of R, G, B stored as B, G, R, the order the Windows-born formats (BMP, TGA) keep.

#include <cstdint>

inline void KitRgbToBgr(const std::uint8_t* rgb, int width, std::uint8_t* bgr)
{
    for (int x = 0; x < width; ++x, rgb += 3, bgr += 3)
        bgr[0] = rgb[2], bgr[1] = rgb[1], bgr[2] = rgb[0];
}
