#pragma once
// The Light Mask of the local-contrast operators: a byte per pixel from the user's curve that
// limits how much of the local gain reaches the pixel.

#include <algorithm>
#include <cstdint>

#include "image/ImageFilters.h"

// Index into the mask curve: the luminance (channel 0) or red, green, blue (1..3), all on
// 0..255, truncated and kept to 0..255; any other channel gives 0.
inline int LightMaskIndex(int channel, float lum, float r, float g, float b)
{
    float v;
    switch (channel) {
    case 0: v = lum; break;
    case 1: v = r; break;
    case 2: v = g; break;
    case 3: v = b; break;
    default: return 0;
    }
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : int(v);
}

// The mask byte of a curve value: truncated, kept to 0..255.
inline std::uint8_t LightMaskByte(float curveValue)
{
    if (!(curveValue > 0.0f))
        return 0;
    return curveValue >= 255.0f ? 255 : std::uint8_t(int(curveValue));
}

// Blurs the mask by blur x radiusScale; nothing when blur is 0. The blur may come from a
// settings file: it is kept to its slider's range, 0..20.
inline void BlurLightMask(std::uint8_t* mask, int width, int height, float blur, float radiusScale)
{
    const float size = blur > 0.0f ? std::min(blur, 20.0f) : 0.0f;
    if (mask && size > 0.0f)
        CImageFilters::GaussBlurPlane(mask, width, height, double(size * radiusScale));
}
