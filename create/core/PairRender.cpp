/*
 * Draws the Align Files view. For each output pixel, RenderRow maps it through the zoom to a view
 * pixel, finds the current crop's pixel by offset or pin displacement and then rotation, mixes or
 * differences the two, and tints the result by the mask. RenderPairPixels clamps the rectangle,
 * runs the rows (in parallel only when pins are present) and adds their difference sums in order.
 * RenderMaskOverlay copies the reference and reddens fully masked pixels.
 */
#include "create/core/PairRender.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/PinList.h"
#include "create/core/ViewRotation.h"

namespace {

constexpr int kTintThreshold = 10;

// The mask value under the view pixel (vx, vy), -1 outside the reference or without a mask.
int MaskAt(const PairRenderInput& in, int vx, int vy)
{
    if (!in.mask)
        return -1;
    // The view pixel is offset by the crop's position in the reference.
    const int rx = in.referenceLeft + vx, ry = in.referenceTop + vy;
    if (rx < 0 || ry < 0 || rx >= in.referenceWidth || ry >= in.referenceHeight)
        return -1;
    return in.mask[std::size_t(ry) * std::size_t(in.referenceWidth) + std::size_t(rx)];
}

// One output row; returns its difference sum.
long long RenderRow(const PairRenderInput& in, const ViewRotation& rotation, std::uint8_t* out, int y, int x0, int x1)
{
    const int z = in.zoom, vw = in.viewWidth, vh = in.viewHeight;
    // With vw 400 and zoom 2, zx is 100: output x 0..399 reads view x 100..299, the centre half.
    const int zx = vw * (z - 1) / 4, zy = vh * (z - 1) / 4;
    const int vy = std::clamp(y / z + zy, 0, vh - 1);
    long long sum = 0;
    for (int x = x0; x < x1; ++x) {
        const int vx = std::clamp(x / z + zx, 0, vw - 1);
        int X = vx - in.offsetX, Y = vy - in.offsetY;
        // Pins replace the plain offset with a displacement looked up at the pixel's place in the
        // whole current picture.
        if (in.pins) {
            float ddx = 0, ddy = 0;
            in.pins->GetDisplacement(in.currentLeft + vx, in.currentTop + vy, &ddx, &ddy);
            X = int(float(vx) - ddx);
            Y = int(float(vy) - ddy);
        }
        int xr, yr;
        rotation.Map(X, Y, xr, yr);
        // Rotated coordinates outside the crop are clamped, so edge pixels repeat.
        xr = std::clamp(xr, 0, vw - 1);
        yr = std::clamp(yr, 0, vh - 1);
        const std::uint8_t* a = in.reference + (std::size_t(vy) * vw + vx) * 3;
        const std::uint8_t* b = in.current + (std::size_t(yr) * vw + xr) * 3;
        std::uint8_t* o = out + (std::size_t(y) * vw + x) * 3;
        if (in.difference) {
            const int d0 = std::abs(a[0] - b[0]), d1 = std::abs(a[1] - b[1]), d2 = std::abs(a[2] - b[2]);
            o[0] = std::uint8_t(d0), o[1] = std::uint8_t(d1), o[2] = std::uint8_t(d2);
            // The sum takes each pixel's truncated channel mean: differences 10, 20 and 31 add 20.
            sum += (d0 + d1 + d2) / 3;
        } else {
            for (int c = 0; c < 3; ++c)
                o[c] = std::uint8_t(((a[c] + b[c]) * 128) >> 8);
        }
        const int m = MaskAt(in, vx, vy);
        if (m >= 0)
            TintMaskedPixel(o, std::uint8_t(m));
    }
    return sum;
}

}  // namespace

void TintMaskedPixel(std::uint8_t* rgb, std::uint8_t maskValue)
{
    // Mask values up to 10 leave the pixel unchanged.
    if (maskValue <= kTintThreshold)
        return;
    // a is at most 127, so at mask 255 green and blue keep 129/256 of their value and red moves by
    // the same share toward 255.
    const int a = maskValue >> 1;
    rgb[0] = std::uint8_t((rgb[0] * (256 - a) + 255 * a) >> 8);
    rgb[1] = std::uint8_t((rgb[1] * (256 - a)) >> 8);
    rgb[2] = std::uint8_t((rgb[2] * (256 - a)) >> 8);
}

PairRenderResult RenderPairPixels(const PairRenderInput& in, std::uint8_t* out, int x0, int y0, int x1, int y1)
{
    PairRenderResult result;
    if (!in.reference || !in.current || in.viewWidth <= 0 || in.viewHeight <= 0)
        return result;
    x0 = std::clamp(x0, 0, in.viewWidth);
    // x1 is clamped to no less than x0 (and y1 to no less than y0), so an empty or reversed
    // rectangle renders no rows and counts no pixels.
    x1 = std::clamp(x1, x0, in.viewWidth);
    y0 = std::clamp(y0, 0, in.viewHeight);
    y1 = std::clamp(y1, y0, in.viewHeight);
    const ViewRotation rotation(in.angle, in.centreX, in.centreY);
    // Rows are independent; their sums are added in row order, so any thread count gives the
    // same total.
    std::vector<long long> rowSums(std::size_t(y1 - y0), 0);
#pragma omp parallel for schedule(dynamic, 8) if (in.pins != nullptr)
    for (int y = y0; y < y1; ++y)
        rowSums[std::size_t(y - y0)] = RenderRow(in, rotation, out, y, x0, x1);
    for (long long sum : rowSums)
        result.differenceSum += sum;
    // The count comes from the clamped rectangle.
    result.pixels = (long long)(x1 - x0) * (y1 - y0);
    return result;
}

void RenderMaskOverlay(const PairRenderInput& in, std::uint8_t* out)
{
    if (!in.reference || in.viewWidth <= 0 || in.viewHeight <= 0)
        return;
    const std::size_t bytes = std::size_t(in.viewWidth) * std::size_t(in.viewHeight) * 3;
    // The whole reference crop is copied, even when there is no mask.
    std::memcpy(out, in.reference, bytes);
    if (!in.mask)
        return;
    for (int y = 0; y < in.viewHeight; ++y)
        for (int x = 0; x < in.viewWidth; ++x) {
            // Only mask value 255 is reddened here: red 100 becomes 177, green 100 becomes 50.
            if (MaskAt(in, x, y) != 255)
                continue;
            std::uint8_t* o = out + (std::size_t(y) * in.viewWidth + x) * 3;
            o[0] = std::uint8_t((o[0] + 255) / 2);
            o[1] = std::uint8_t(o[1] / 2);
            o[2] = std::uint8_t(o[2] / 2);
        }
}
