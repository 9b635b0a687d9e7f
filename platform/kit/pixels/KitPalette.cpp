/*
 * Maps R, G, B pixels to the nearest of up to kKitPaletteSize palette entries and expands 8-bit
 * indices back to R, G, B, either into a separate buffer or in place. Nearness is judged by
 * KitColorDistance2, and the smallest value wins. Rows are independent and run in parallel through
 * OpenMP when KitWorthParallel judges the work large enough. In-place expansion triples each row's
 * size, so it works in bands ordered so that no index is overwritten before it is read.
 */
#include "platform/kit/pixels/KitPalette.h"

#include "platform/kit/KitError.h"
#include "platform/kit/KitParallel.h"

namespace {

bool ValidPicture(const void* a, const void* b, int width, int height)
{
    return a && b && width > 0 && height > 0;
}

}  // namespace

int KitFindNearestColor(const KitRgbQuad* palette, int count, KitColorRef color)
{
    if (!palette || count < 1 || count > kKitPaletteSize)
        return -1;
    int best = 0;
    std::int64_t bestDistance = KitColorDistance2(KitColorOf(palette[0]), color);
    // Only a strictly smaller distance replaces the best, so ties keep the lowest index, and an
    // exact match (distance 0) ends the search early.
    for (int i = 1; i < count && bestDistance != 0; ++i) {
        const std::int64_t distance = KitColorDistance2(KitColorOf(palette[i]), color);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

int KitMatchToPalette(const std::uint8_t* rgb, int width, int height, std::size_t rgbStride,
                      const KitRgbQuad* palette, int count, std::uint8_t* indices, std::size_t indexStride)
{
    // The palette is checked here, so KitFindNearestColor never returns -1 inside the loop.
    if (!ValidPicture(rgb, indices, width, height) || !palette || count < 1 || count > kKitPaletteSize) {
        KitSetLastError(KIT_ERR_BAD_PARAM);
        return 0;
    }
#pragma omp parallel for schedule(static) if (KitWorthParallel(std::size_t(width) * std::size_t(height) * 16))
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = rgb + std::size_t(y) * rgbStride;
        std::uint8_t* out = indices + std::size_t(y) * indexStride;
        // Neighbouring pixels often repeat: remember the last match.
        KitColorRef last = 0xFFFFFFFFu;
        std::uint8_t lastIndex = 0;
        for (int x = 0; x < width; ++x, in += 3) {
            const KitColorRef color = KitRgb(in[0], in[1], in[2]);
            // The search runs only when the colour differs from the previous pixel's, so a run of
            // one colour costs a single search.
            if (color != last) {
                last = color;
                lastIndex = std::uint8_t(KitFindNearestColor(palette, count, color));
            }
            out[x] = lastIndex;
        }
    }
    return 1;
}

int KitExpandPaletteTo24(const std::uint8_t* indices, int width, int height, std::size_t indexStride,
                         const KitRgbQuad* palette, std::uint8_t* rgb, std::size_t rgbStride)
{
    if (!ValidPicture(indices, rgb, width, height) || !palette) {
        KitSetLastError(KIT_ERR_BAD_PARAM);
        return 0;
    }
#pragma omp parallel for schedule(static) if (KitWorthParallel(std::size_t(width) * std::size_t(height)))
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = indices + std::size_t(y) * indexStride;
        std::uint8_t* out = rgb + std::size_t(y) * rgbStride;
        for (int x = 0; x < width; ++x, out += 3) {
            // Each index byte is used directly as a palette position, so the palette must have an
            // entry for every index value that occurs.
            const KitRgbQuad& entry = palette[in[x]];
            out[0] = entry.red;
            out[1] = entry.green;
            out[2] = entry.blue;
        }
    }
    return 1;
}

namespace {

void ExpandRowBackwards(std::uint8_t* pixels, int width, const KitRgbQuad* palette)
{
    // Going right to left, pixel x writes bytes 3x to 3x+2, which are never before x, while the
    // indices still unread all lie before x, so each index is read before its byte is overwritten.
    for (int x = width - 1; x >= 0; --x) {
        const KitRgbQuad& entry = palette[pixels[x]];
        pixels[3 * std::size_t(x)] = entry.red;
        pixels[3 * std::size_t(x) + 1] = entry.green;
        pixels[3 * std::size_t(x) + 2] = entry.blue;
    }
}

}  // namespace

int KitExpandPaletteInPlace(std::uint8_t* pixels, int width, int height, const KitRgbQuad* palette)
{
    if (!ValidPicture(pixels, palette, width, height)) {
        KitSetLastError(KIT_ERR_BAD_PARAM);
        return 0;
    }
    // Row y's R, G, B cover index rows 3y..3y+2, so rows from a third of the way down onwards
    // land past every index not yet read: each such band runs in parallel, bottom band first,
    // until only row 0 is left, which overlaps itself and is widened from its end.
    const std::size_t w = std::size_t(width);
    int done = height;
    while (done > 1) {
        // first is done / 3 rounded up, so the outputs of rows first to done-1 start at index row
        // 3*first, which is at least done. For height 10 the bands are rows 4 to 9, then 2 to 3,
        // then 1, and row 0 is done last.
        const int first = (done + 2) / 3;
#pragma omp parallel for schedule(static) if (KitWorthParallel(std::size_t(done - first) * w))
        // Rows in one band write disjoint outputs that lie past every index row still unread, so
        // they can run in any order.
        for (int y = done - 1; y >= first; --y)
            KitExpandPaletteTo24(pixels + std::size_t(y) * w, width, 1, w, palette, pixels + std::size_t(y) * w * 3,
                                 w * 3);
        done = first;
    }
    ExpandRowBackwards(pixels, width, palette);
    return 1;
}

void KitMakeGreyPalette(KitRgbQuad* palette)
{
    for (int i = 0; i < kKitPaletteSize; ++i) {
        const auto level = std::uint8_t(i);
        // Entry i has level i in all four bytes; the palette must hold kKitPaletteSize entries.
        palette[i] = KitRgbQuad{level, level, level, level};
    }
}
