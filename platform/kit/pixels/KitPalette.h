#pragma once
// Palette work on 8-bit indexed pixels: nearest-colour matching, re-matching 24-bit pixels to
// a palette, and expansion of indices to 24-bit R, G, B. Palettes are 256 KitRgbQuad entries.
// Operations returning int give non-zero on success and set the last error on failure.

#include <cstddef>
#include <cstdint>

#include "platform/kit/KitColor.h"

// Index of the palette entry nearest to color (squared RGB distance); the first of equal
// distances wins. -1 when count is not in 1..256.
int KitFindNearestColor(const KitRgbQuad* palette, int count, KitColorRef color);

// Every 24-bit pixel becomes the index of its nearest palette entry (first of equal distances).
int KitMatchToPalette(const std::uint8_t* rgb, int width, int height, std::size_t rgbStride,
                      const KitRgbQuad* palette, int count, std::uint8_t* indices, std::size_t indexStride);

// Every index becomes the R, G, B of its entry in a 256-entry palette.
int KitExpandPaletteTo24(const std::uint8_t* indices, int width, int height, std::size_t indexStride,
                         const KitRgbQuad* palette, std::uint8_t* rgb, std::size_t rgbStride);

// The same where the indices lie: pixels holds width x height indices (rows unpadded) at its
// start and room for the 3 x width x height bytes of R, G, B they become. No second picture is
// needed; the result is the same as the copying expansion's.
int KitExpandPaletteInPlace(std::uint8_t* pixels, int width, int height, const KitRgbQuad* palette);

// Fills palette[0..255] with the grey ramp (i, i, i, i).
void KitMakeGreyPalette(KitRgbQuad* palette);
