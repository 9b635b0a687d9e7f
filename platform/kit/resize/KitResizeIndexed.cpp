// Indexed resizers: the picture is resampled in colour and matched back to its palette.

#include <new>
#include <vector>

#include "platform/kit/KitError.h"
#include "platform/kit/pixels/KitPalette.h"
#include "platform/kit/resize/KitResize.h"
#include "platform/kit/resize/KitResizeChecks.h"

namespace {

using ColourResizer = int (*)(const std::uint8_t*, int, int, std::size_t, std::uint8_t*, int, int, std::size_t, int);

// Expands the indexed picture to 24-bit colour through the palette, resizes that with the given
// colour resizer as 3 channels, then matches every resized pixel back to the palette into dst. The
// && chain stops at the first step that returns 0 and yields that result.
int ResizeThroughColour(const std::uint8_t* src, int srcWidth, int srcHeight, std::size_t srcStride,
                        const KitRgbQuad* palette, int paletteCount, std::uint8_t* dst, int dstWidth, int dstHeight,
                        std::size_t dstStride, ColourResizer resizeColour)
{
    // An indexed picture holds one byte per pixel, so both strides are checked against one value
    // per pixel.
    if (!KitCheckResizeArgs(src, srcWidth, srcHeight, srcStride, dst, dstWidth, dstHeight, dstStride, 1))
        return 0;
    // paletteCount must lie in 1..kKitPaletteSize.
    if (!palette || paletteCount < 1 || paletteCount > kKitPaletteSize) {
        KitSetLastError(KIT_ERR_BAD_PARAM);
        return 0;
    }
    // The colour buffers are packed: their stride is exactly width * 3, with no padding between
    // rows.
    const std::size_t srcRow = std::size_t(srcWidth) * 3;
    const std::size_t dstRow = std::size_t(dstWidth) * 3;
    std::vector<std::uint8_t> srcColour, dstColour;
    // A failed allocation becomes KIT_ERR_MEMORY and a return of 0 instead of an escaping
    // exception.
    try {
        srcColour.resize(srcRow * std::size_t(srcHeight));
        dstColour.resize(dstRow * std::size_t(dstHeight));
    } catch (const std::bad_alloc&) {
        KitSetLastError(KIT_ERR_MEMORY);
        return 0;
    }
    return KitExpandPaletteTo24(src, srcWidth, srcHeight, srcStride, palette, srcColour.data(), srcRow) &&
           resizeColour(srcColour.data(), srcWidth, srcHeight, srcRow, dstColour.data(), dstWidth, dstHeight, dstRow,
                        3) &&
           KitMatchToPalette(dstColour.data(), dstWidth, dstHeight, dstRow, palette, paletteCount, dst, dstStride);
}

}  // namespace

int KitResizeIndexed(const std::uint8_t* src, int srcWidth, int srcHeight, std::size_t srcStride,
                     const KitRgbQuad* palette, int paletteCount, std::uint8_t* dst, int dstWidth, int dstHeight,
                     std::size_t dstStride)
{
    // The colour step is KitResizeBilinear.
    return ResizeThroughColour(src, srcWidth, srcHeight, srcStride, palette, paletteCount, dst, dstWidth, dstHeight,
                               dstStride, KitResizeBilinear);
}

int KitShrinkIndexed(const std::uint8_t* src, int srcWidth, int srcHeight, std::size_t srcStride,
                     const KitRgbQuad* palette, int paletteCount, std::uint8_t* dst, int dstWidth, int dstHeight,
                     std::size_t dstStride)
{
    // The colour step is KitResizeBoxAverage.
    return ResizeThroughColour(src, srcWidth, srcHeight, srcStride, palette, paletteCount, dst, dstWidth, dstHeight,
                               dstStride, KitResizeBoxAverage);
}
