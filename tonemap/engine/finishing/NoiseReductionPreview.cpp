/*
 * Helpers for the noise-reduction preview. The CopyCrop template does the clipping for both the
 * 8-bit and the 16-bit wrapper, which differ only in how they store a value. CenteredCrop and
 * PanRangeMax give the crop origin and the pan range, PreviewDenoiseAmount scales the slider
 * amount, and ComposeBeforeAfter joins the two crops along a diagonal.
 */
#include "tonemap/engine/finishing/NoiseReductionPreview.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kReferenceWidth = 500;

template <typename Pixel, typename Store>
void CopyCrop(const Pixel* source, int sourceWidth, int sourceHeight, int width, int height, int x, int y,
              std::uint8_t* out, Store store)
{
    // Cleared first, so any part the loops skip stays black.
    std::memset(out, 0, std::size_t(width) * std::size_t(height) * 3);
    const int firstColumn = std::max(0, -x);
    // Column clipping: x -10, width 100, source width 50 gives columns 10..59, which read source
    // columns 0..49.
    const int endColumn = std::min(width, sourceWidth - x);
    for (int row = 0; row < height; ++row) {
        const int sourceRow = y + row;
        if (sourceRow < 0 || sourceRow >= sourceHeight)
            continue;
        const Pixel* in = source + std::size_t(sourceRow) * std::size_t(sourceWidth) * 3;
        std::uint8_t* line = out + std::size_t(row) * std::size_t(width) * 3;
        for (int column = firstColumn; column < endColumn; ++column)
            for (int c = 0; c < 3; ++c)
                line[column * 3 + c] = store(in[std::size_t(x + column) * 3 + c]);
    }
}
}  // namespace

void CopyCrop8(const std::uint8_t* source, int sourceWidth, int sourceHeight, int width, int height, int x, int y,
               std::uint8_t* out)
{
    CopyCrop(source, sourceWidth, sourceHeight, width, height, x, y, out, [](std::uint8_t v) { return v; });
}

void CopyCrop16(const std::uint16_t* source, int sourceWidth, int sourceHeight, int width, int height, int x, int y,
                std::uint8_t* out)
{
    CopyCrop(source, sourceWidth, sourceHeight, width, height, x, y, out,
             [](std::uint16_t v) { return std::uint8_t(v >> 8); });
}

int PreviewDenoiseAmount(double amount, int sourceWidth)
{
    const float factor = std::max(1.0f, float(sourceWidth) / float(kReferenceWidth));
    // Example: amount 10 at source width 2000 gives factor 4 and amount 40; at width 300 the
    // factor stays 1, and 2.7 truncates to 2.
    return int(amount * factor);
}

CropOrigin CenteredCrop(int sourceWidth, int sourceHeight, int width, int height)
{
    // A 300-wide source with a 400-wide crop gives x = -50, which CopyCrop pads with black.
    return {sourceWidth / 2 - width / 2, sourceHeight / 2 - height / 2};
}

int PanRangeMax(int sourceSide, int cropSide) { return std::max(0, sourceSide - cropSide); }

void ComposeBeforeAfter(std::uint8_t* after, int width, int height, const std::uint8_t* before)
{
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
            // Width 4: pixel (1,2) has x + y = 3 and takes before, (2,2) lies on the seam, and
            // (3,2) keeps after.
            if (x + y < width) {
                std::memcpy(after + i, before + i, 3);
            } else if (x + y == width) {
                // Before pixel (30, 60, 90) averages 60, so the seam shows 195.
                const auto grey = std::uint8_t(255 - (before[i] + before[i + 1] + before[i + 2]) / 3);
                after[i] = after[i + 1] = after[i + 2] = grey;
            }
        }
    }
}
