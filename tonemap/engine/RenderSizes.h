#pragma once
// The sizes a render works at: the preview fitted into the placeholder's area, and the 2x
// Fine render at twice that, never larger than the picture.

#include "image/BitmapImage.h"

struct RenderSizes {
    BitmapSize fit;
    BitmapSize fine;
};

// The largest size of a width x height picture inside the area, in exact integer arithmetic
// (trunc(area · H / W)), at least 1 x 1.
BitmapSize FitPictureInto(int width, int height, int areaWidth, int areaHeight);
// The preview area is the placeholder less 2 pixels left and right and 10 top and bottom.
RenderSizes ComputeRenderSizes(int width, int height, int placeholderWidth, int placeholderHeight);
