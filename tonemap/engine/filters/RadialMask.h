#pragma once
// The light areas of the radial filters: one or two ellipses, drawn as an 8-bit mask
// (255 = full light, 0 = outside every area) and softened with a stack blur.

#include <cstdint>

struct RadialMaskShape {
    int areaCount = 0;  // 1 or 2; both areas share the radii
    int centerX[2] = {0, 0};
    int centerY[2] = {0, 0};
    int radiusX = 0;
    int radiusY = 0;
    int blurRadius = 0;
};

// Filters 12..19.
bool IsRadialFilter(int filter);
// The areas of a radial filter on a width x height picture; areaCount 0 for any other filter.
RadialMaskShape RadialMaskShapeFor(int filter, int width, int height);
// Draws the unblurred areas into mask (width x height bytes, row-major); the radii must be
// at least 1. A second area is screened over the first.
void DrawRadialAreas(std::uint8_t* mask, int width, int height, const RadialMaskShape& shape);
// DrawRadialAreas followed by the blur of the shape.
void DrawRadialMask(std::uint8_t* mask, int width, int height, const RadialMaskShape& shape);
