/*
 * Fits a picture into the preview area and into twice that area for the Fine render, keeping the
 * aspect ratio with int64 arithmetic.
 */
#include "tonemap/engine/RenderSizes.h"

#include <algorithm>
#include <cstdint>

BitmapSize FitPictureInto(int width, int height, int areaWidth, int areaHeight)
{
    if (width <= 0 || height <= 0)
        return {1, 1};
    // Width-first fit: 400x300 into 200x200 gives 200x150; a fit taller than the area switches to
    // a height-first fit.
    BitmapSize size{areaWidth, int(std::int64_t(areaWidth) * height / width)};
    if (size.height > areaHeight)
        size = {int(std::int64_t(areaHeight) * width / height), areaHeight};
    return {std::max(size.width, 1), std::max(size.height, 1)};
}

RenderSizes ComputeRenderSizes(int width, int height, int placeholderWidth, int placeholderHeight)
{
    const int areaWidth = placeholderWidth - 4;
    const int areaHeight = placeholderHeight - 20;
    RenderSizes sizes{FitPictureInto(width, height, areaWidth, areaHeight),
                      FitPictureInto(width, height, 2 * areaWidth, 2 * areaHeight)};
    // The Fine size is clamped so that it never exceeds the source picture.
    if (sizes.fine.width > width || sizes.fine.height > height)
        sizes.fine = {std::max(width, 1), std::max(height, 1)};
    return sizes;
}
