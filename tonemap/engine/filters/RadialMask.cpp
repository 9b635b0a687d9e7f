/*
 * Gives filters 12..19 one or two elliptical light areas whose centres and radii are fractions of
 * the picture size. It draws them as a mask that is 255 at a centre and falls to 0 at the ellipse
 * edge, then blurs it. RadialMaskShapeFor must get the same width and height as the mask it
 * describes. DrawRadialMask draws before it blurs, so the blur softens the cut-off where values
 * reach 0.
 */
#include "tonemap/engine/filters/RadialMask.h"

#include <cstddef>
#include <vector>

#include "image/ImageFilters.h"

bool IsRadialFilter(int filter)
{
    // Filters 12..15 have one centred area and 16..19 have two.
    return filter >= 12 && filter <= 19;
}

RadialMaskShape RadialMaskShapeFor(int filter, int width, int height)
{
    RadialMaskShape shape;
    if (!IsRadialFilter(filter))
        return shape;
    // Radii are the side divided by 1.6, 2, 2.1 or 2.2, truncated; integer forms keep exact
    // multiples exact.
    if (filter <= 15) {
        shape.areaCount = 1;
        // For example, a width of 1000 gives a radius of 625 (5/8), or 500 for filter 14.
        shape.centerX[0] = width / 2;
        shape.centerY[0] = height / 2;
        if (filter == 14) {
            shape.radiusX = width / 2;
            shape.radiusY = height / 2;
        } else {
            shape.radiusX = width * 5 / 8;
            shape.radiusY = height * 5 / 8;
        }
        shape.blurRadius = 10;
        return shape;
    }
    shape.areaCount = 2;
    // For example, a width of 900 puts the thirds at 300 and 600.
    const int third = width / 3, twoThirds = 2 * width / 3;
    const int thirdY = height / 3, twoThirdsY = 2 * height / 3;
    switch (filter) {
    case 16:
        shape.centerX[0] = third, shape.centerY[0] = thirdY;
        shape.centerX[1] = twoThirds, shape.centerY[1] = twoThirdsY;
        break;
    case 18:
        shape.centerX[0] = width / 2, shape.centerY[0] = height / 2;
        shape.centerX[1] = twoThirds, shape.centerY[1] = twoThirdsY;
        break;
    default:  // 17 and 19: the other diagonal
        shape.centerX[0] = twoThirds, shape.centerY[0] = thirdY;
        shape.centerX[1] = third, shape.centerY[1] = twoThirdsY;
        break;
    }
    if (filter <= 17) {
        // For example, a width of 2100 gives 1000 (10/21), while 5/11 gives 954.
        shape.radiusX = width * 10 / 21;
        shape.radiusY = height * 10 / 21;
    } else {
        shape.radiusX = width * 5 / 11;
        shape.radiusY = height * 5 / 11;
    }
    // The two-area filters get three times the softening of the single-area ones.
    shape.blurRadius = 30;
    return shape;
}

namespace {

// (i - center)^2 / radius^2 for every i in 0..count-1, in single precision: one row of an
// area's distance is the sum of a column term and a row term.
std::vector<float> AxisTerms(int count, int center, int radius)
{
    std::vector<float> terms(static_cast<std::size_t>(count));
    const float radiusSquared = float(radius) * float(radius);
    for (int i = 0; i < count; ++i) {
        const float d = float(i - center);
        terms[std::size_t(i)] = d * d / radiusSquared;
    }
    return terms;
}

}  // namespace

void DrawRadialAreas(std::uint8_t* mask, int width, int height, const RadialMaskShape& shape)
{
    // Radii below 1 would make AxisTerms divide by zero, so such shapes draw nothing.
    if (!mask || width <= 0 || height <= 0 || shape.areaCount < 1 || shape.radiusX < 1 || shape.radiusY < 1)
        return;
    const std::vector<float> columns0 = AxisTerms(width, shape.centerX[0], shape.radiusX);
    const std::vector<float> rows0 = AxisTerms(height, shape.centerY[0], shape.radiusY);
    const bool second = shape.areaCount > 1;
    // With a single area these copies are never read.
    const std::vector<float> columns1 = second ? AxisTerms(width, shape.centerX[1], shape.radiusX) : columns0;
    const std::vector<float> rows1 = second ? AxisTerms(height, shape.centerY[1], shape.radiusY) : rows0;
#pragma omp parallel for schedule(static)
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = mask + std::size_t(y) * std::size_t(width);
        const float dy0 = rows0[std::size_t(y)];
        for (int x = 0; x < width; ++x) {
            // d is the squared normalised distance, so the light falls with d rather than with
            // distance: half the radius gives d = 0.25, which becomes 191.
            const float d = columns0[std::size_t(x)] + dy0;
            row[x] = d < 1.0f ? std::uint8_t(int((1.0f - d) * 255.0f)) : 0;
        }
        if (!second)
            continue;
        const float dy1 = rows1[std::size_t(y)];
        for (int x = 0; x < width; ++x) {
            const float d = columns1[std::size_t(x)] + dy1;
            if (d < 1.0f) {
                // Screen: the lighter of the two areas wins, overlaps get lighter still.
                const float light = (1.0f - d) * 255.0f;
                // For example, a first-area value of 128 under a light of 128 gives 255 - 127 *
                // 127 / 255 ≈ 191.7, which truncates to 191.
                row[x] = std::uint8_t(int(255.0f - (255.0f - light) * float(255 - row[x]) / 255.0f));
            }
        }
    }
}

void DrawRadialMask(std::uint8_t* mask, int width, int height, const RadialMaskShape& shape)
{
    DrawRadialAreas(mask, width, height, shape);
    // The same blur radius is used horizontally and vertically.
    CImageFilters::StackBlur(mask, width, height, shape.blurRadius, shape.blurRadius);
}
