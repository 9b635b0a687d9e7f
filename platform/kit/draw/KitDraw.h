#pragma once
// Draws a whole picture unscaled on a canvas with its top-left corner at (x, y).
// Non-zero on success; the last error says why not.

#include <cstddef>
#include <cstdint>

#include "platform/kit/KitColor.h"
#include "platform/kit/draw/KitCanvas.h"

// 24-bit R, G, B rows.
int KitDrawRgb24(KitCanvas& canvas, const std::uint8_t* pixels, int width, int height, std::size_t stride,
                 int x, int y);
// 8-bit indices into a 256-entry palette.
int KitDrawIndexed(KitCanvas& canvas, const std::uint8_t* pixels, int width, int height, std::size_t stride,
                   const KitRgbQuad* palette, int x, int y);
// Packed 1-bit rows; bit values pick palette entries 0 and 1.
int KitDraw1Bit(KitCanvas& canvas, const std::uint8_t* pixels, int width, int height, std::size_t stride,
                const KitRgbQuad* palette, int x, int y);
