/*
 * Converts 24-bit, 8-bit indexed or packed 1-bit pictures to 0xFFRRGGBB pixels and hands them to a
 * KitCanvas in bands of up to 64 rows. Each public function checks its arguments, builds any
 * colour table once, and passes DrawInBands a converter for one row. DrawInBands reuses one band
 * buffer, calls the canvas once per band, and sets the last error to OK on success.
 */
#include "platform/kit/draw/KitDraw.h"

#include <algorithm>
#include <new>
#include <vector>

#include "platform/kit/KitError.h"

namespace {

// Pictures are handed to the canvas in bands of rows, so a large picture needs no full copy.
constexpr int kBandRows = 64;

// Alpha is always opaque.
constexpr std::uint32_t Rgb32(int red, int green, int blue)
{
    return 0xFF000000u | (std::uint32_t(red) << 16) | (std::uint32_t(green) << 8) | std::uint32_t(blue);
}

// Stride is not checked here; callers read width pixels from rows stride bytes apart.
bool ValidArguments(const std::uint8_t* pixels, int width, int height)
{
    if (pixels && width > 0 && height > 0)
        return true;
    KitSetLastError(KIT_ERR_BAD_PARAM);
    return false;
}

// Converts each row with convertRow(row index, source row, 32-bit row) and draws band by band.
template <typename ConvertRow>
int DrawInBands(KitCanvas& canvas, const std::uint8_t* pixels, int width, int height, std::size_t stride,
                int x, int y, ConvertRow convertRow)
{
    // One band buffer of width x min(height, 64) pixels serves every band. A 1000 x 150 picture is
    // drawn as bands of 64, 64 and 22 rows from a 64000-entry buffer.
    std::vector<std::uint32_t> band;
    try {
        band.resize(std::size_t(width) * std::size_t(std::min(height, kBandRows)));
    } catch (const std::bad_alloc&) {
        KitSetLastError(KIT_ERR_MEMORY);
        return 0;
    }
    for (int top = 0; top < height; top += kBandRows) {
        const int rows = std::min(kBandRows, height - top);
        for (int r = 0; r < rows; ++r)
            convertRow(pixels + std::size_t(top + r) * stride, band.data() + std::size_t(r) * std::size_t(width));
        // Band rows are packed, so the stride handed to the canvas is the width.
        canvas.DrawRgb32(x, y + top, band.data(), width, rows, std::size_t(width));
    }
    KitSetLastError(KIT_OK);
    return 1;
}

}  // namespace

int KitDrawRgb24(KitCanvas& canvas, const std::uint8_t* pixels, int width, int height, std::size_t stride,
                 int x, int y)
{
    if (!ValidArguments(pixels, width, height))
        return 0;
    return DrawInBands(canvas, pixels, width, height, stride, x, y,
                       [width](const std::uint8_t* in, std::uint32_t* out) {
                           for (int i = 0; i < width; ++i, in += 3)
                               out[i] = Rgb32(in[0], in[1], in[2]);
                       });
}

int KitDrawIndexed(KitCanvas& canvas, const std::uint8_t* pixels, int width, int height, std::size_t stride,
                   const KitRgbQuad* palette, int x, int y)
{
    if (!ValidArguments(pixels, width, height))
        return 0;
    if (!palette) {
        KitSetLastError(KIT_ERR_BAD_PARAM);
        return 0;
    }
    // The palette must hold kKitPaletteSize entries; each byte of a row indexes this table
    // directly.
    std::uint32_t lookup[kKitPaletteSize];
    for (int i = 0; i < kKitPaletteSize; ++i)
        lookup[i] = Rgb32(palette[i].red, palette[i].green, palette[i].blue);
    return DrawInBands(canvas, pixels, width, height, stride, x, y,
                       [width, &lookup](const std::uint8_t* in, std::uint32_t* out) {
                           for (int i = 0; i < width; ++i)
                               out[i] = lookup[in[i]];
                       });
}

int KitDraw1Bit(KitCanvas& canvas, const std::uint8_t* pixels, int width, int height, std::size_t stride,
                const KitRgbQuad* palette, int x, int y)
{
    if (!ValidArguments(pixels, width, height))
        return 0;
    if (!palette) {
        KitSetLastError(KIT_ERR_BAD_PARAM);
        return 0;
    }
    // Only palette entries 0 and 1 are read.
    const std::uint32_t colors[2] = {Rgb32(palette[0].red, palette[0].green, palette[0].blue),
                                     Rgb32(palette[1].red, palette[1].green, palette[1].blue)};
    return DrawInBands(canvas, pixels, width, height, stride, x, y,
                       [width, &colors](const std::uint8_t* in, std::uint32_t* out) {
                           for (int i = 0; i < width; ++i)
                               out[i] = colors[(in[i >> 3] >> (7 - (i & 7))) & 1u];
                       });
}
