/*
 * Blurs a Light Mask in place, with the size clamped to 0..20 and then scaled; a null mask or a
 * zero blur does nothing.
 */
#include "tonemap/engine/LightMask.h"

#include <algorithm>

#include "image/ImageFilters.h"

void BlurLightMask(std::uint8_t* mask, int width, int height, float blur, float radiusScale)
{
    const float size = blur > 0.0f ? std::min(blur, 20.0f) : 0.0f;
    if (mask && size > 0.0f)
        CImageFilters::GaussBlurPlane(mask, width, height, double(size * radiusScale));
}
