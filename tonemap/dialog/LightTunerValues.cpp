/*
 * Pure conversions for the light tuner: picker marker positions to and from strength and radius,
 * the preset radius ranges, truncation of stored values, and the per-pixel gain that applies an
 * equalised luminance to the colours.
 */
#include "tonemap/dialog/LightTunerValues.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

namespace {
constexpr TunerRange kPresetRanges[] = {{1.0f, 3.5f}, {3.5f, 5.0f}, {5.0f, 6.0f}};
}  // namespace

TunerRange TunerRangeAround(float radius)
{
    const float low = std::max(1.0f, radius - 0.5f);
    return {low, low + 1.0f};
}

bool TunerPresetRange(int index, TunerRange& range)
{
    if (index < 0 || index >= int(std::size(kPresetRanges)))
        return false;
    range = kPresetRanges[index];
    return true;
}

// Boundaries are inclusive: 3.5 gives 0, 4 gives 1, 5.5 gives 2.
int TunerPresetFor(float radius) { return radius <= 3.5f ? 0 : radius <= 5.0f ? 1 : 2; }

TunerMarker TunerMarkerFor(float strength, float radius, const TunerRange& range)
{
    const int x = int(strength * 255.0f);
    // Y is inverted, so range.low sits at 255 and range.high at 0; strength 0.5 gives x = 127.
    const int y = int(255.0f - (radius - range.low) / (range.high - range.low) * 255.0f);
    return {std::clamp(x, 0, 255), std::clamp(y, 0, 255)};
}

float TunerStrengthAt(int markerX) { return float(markerX) / 255.0f; }

float TunerRadiusAt(int markerY, const TunerRange& range)
{
    return (range.high - range.low) * float(255 - markerY) / 255.0f + range.low;
}

// Truncation toward zero: 2.456 is stored as 2.45.
double TunerStoredRadius(float radius) { return std::trunc(double(radius) * 100.0) / 100.0; }

double TunerStoredStrength(float strength) { return std::trunc(double(strength) * 1000.0) / 1000.0; }

void ApplyTunerGain(const std::uint8_t* rgb, const float* luminance, const float* equalised, std::size_t count,
                    std::uint8_t* out)
{
    for (std::size_t i = 0; i < count; ++i) {
        // The equalisation normalises its source, so the darkest pixels reach 0: black, not x / 0.
        const float gain = luminance[i] > 0.0f ? equalised[i] / luminance[i] : 0.0f;
        for (int c = 0; c < 3; ++c) {
            // The gain is the equalised luminance divided by the original. Luminance 50 equalised
            // to 100 doubles a channel of 100 to 200, and results above 255 are capped.
            const float v = std::min(255.0f, float(rgb[i * 3 + c]) * gain);
            out[i * 3 + c] = v > 0.0f ? std::uint8_t(v) : 0;
        }
    }
}
