/*
 * Converts one RGB triple to hue, lightness and saturation on 0..360 scales, with a half-divisor
 * offset added to each numerator before dividing.
 */
#include "image/RgbToHls.h"

#include <algorithm>

namespace {
constexpr float kHlsMax = 360.0f;
constexpr float kRgbMax = 255.0f;
constexpr float kUndefinedHue = kHlsMax * 2.0f / 3.0f;
}  // namespace

HlsColor RgbToHls(float r, float g, float b)
{
    const float high = std::max(std::max(r, g), b);
    const float low = std::min(std::min(r, g), b);
    const float sum = high + low;
    // Example: white (255,255,255) gives sum 510 and lightness (510*360+255)/510 = 360.5, so
    // lightness can pass 360 by half.
    const float lightness = (sum * kHlsMax + kRgbMax) / (2.0f * kRgbMax);
    // Grey has no hue: it reports 240 with saturation 0, and returning here keeps span from being
    // zero in the divisions below.
    if (high == low)
        return {kUndefinedHue, lightness, 0.0f};

    const float span = high - low;
    // Lightness at or below 180 divides by the sum, above it by 510 minus the sum.
    const float saturation = lightness <= kHlsMax / 2.0f
                                 ? (span * kHlsMax + sum / 2.0f) / sum
                                 : (span * kHlsMax + (2.0f * kRgbMax - sum) / 2.0f) / (2.0f * kRgbMax - sum);
    const float sixth = kHlsMax / 6.0f;
    const float rd = ((high - r) * sixth + span / 2.0f) / span;
    const float gd = ((high - g) * sixth + span / 2.0f) / span;
    const float bd = ((high - b) * sixth + span / 2.0f) / span;
    float hue;
    if (r == high)
        hue = bd - gd;
    else if (g == high)
        hue = kHlsMax / 3.0f + rd - bd;
    else
        hue = 2.0f * kHlsMax / 3.0f + gd - rd;
    // With red highest and blue above green, bd - gd is negative and is wrapped up by 360.
    if (hue < 0.0f)
        hue += kHlsMax;
    if (hue > kHlsMax)
        hue -= kHlsMax;
    return {hue, lightness, saturation};
}
