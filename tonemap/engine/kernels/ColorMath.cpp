/*
 * Defines the linear sRGB <-> XYZ matrices and converts HLS to RGB. HlsToRgb derives the hi and lo
 * bounds from lightness and saturation, then HlsHueValue gives each channel at hue + 120, hue and
 * hue - 120.
 */
#include "tonemap/engine/kernels/ColorMath.h"

const float kRgbToXyz[9] = {
    0.412424f, 0.357579f, 0.180464f,
    0.212656f, 0.715158f, 0.072186f,
    0.019332f, 0.119193f, 0.950444f,
};

const float kXyzToRgb[9] = {
    3.240708f, -1.537259f, -0.498570f,
    -0.969257f, 1.875995f, 0.041555f,
    0.055636f, -0.203996f, 1.057069f,
};

float HlsHueValue(float lo, float hi, float hue)
{
    if (hue < 0.0f)
        hue += 360.0f;
    // One wrap in each direction is enough for hues within -360..720, which covers hue ± 120 for
    // hues on 0..360.
    if (hue > 360.0f)
        hue -= 360.0f;
    // The +30 (and +180 in HlsToRgb) are the integer rounding terms of the classic
    // formulas; they stay although the arithmetic is in floats.
    if (hue < 60.0f)
        return lo + ((hi - lo) * hue + 30.0f) / 60.0f;
    if (hue < 180.0f)
        return hi;
    if (hue < 240.0f)
        return lo + ((hi - lo) * (240.0f - hue) + 30.0f) / 60.0f;
    return lo;
}

void HlsToRgb(float hue, float lightness, float saturation, float* r, float* g, float* b)
{
    // A grey keeps its lightness only: 360 gives 255 on every channel.
    if (saturation == 0.0f) {
        *r = *g = *b = lightness * 255.0f / 360.0f;
        return;
    }
    const float hi = lightness <= 180.0f ? (lightness * (saturation + 360.0f) + 180.0f) / 360.0f
                                         : saturation + lightness - (saturation * lightness + 180.0f) / 360.0f;
    // lo mirrors hi about the lightness, so the two average to it.
    const float lo = 2.0f * lightness - hi;
    *r = (HlsHueValue(lo, hi, hue + 120.0f) * 255.0f + 180.0f) / 360.0f;
    *g = (HlsHueValue(lo, hi, hue) * 255.0f + 180.0f) / 360.0f;
    *b = (HlsHueValue(lo, hi, hue - 120.0f) * 255.0f + 180.0f) / 360.0f;
}
