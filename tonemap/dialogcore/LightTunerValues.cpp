#include "tonemap/dialogcore/LightTunerValues.h"

#include <algorithm>
#include <charconv>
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

int TunerPresetFor(float radius) { return radius <= 3.5f ? 0 : radius <= 5.0f ? 1 : 2; }

TunerMarker TunerMarkerFor(float strength, float radius, const TunerRange& range)
{
    const int x = int(strength * 255.0f);
    const int y = int(255.0f - (radius - range.low) / (range.high - range.low) * 255.0f);
    return {std::clamp(x, 0, 255), std::clamp(y, 0, 255)};
}

float TunerStrengthAt(int markerX) { return float(markerX) / 255.0f; }

float TunerRadiusAt(int markerY, const TunerRange& range)
{
    return (range.high - range.low) * float(255 - markerY) / 255.0f + range.low;
}

namespace {
// Cuts the float's shortest decimal text after `decimals` digits: a value that came from a
// double with that many decimals (4.1, 0.7) comes back exactly, where arithmetic on the
// widened float (4.0999999...) would lose a digit.
double TruncateDecimals(float value, int decimals)
{
    char text[64];
    const auto end = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed).ptr;
    const char* point = std::find(text, end, '.');
    const char* cut = point == end ? end : point + std::min<std::ptrdiff_t>(decimals + 1, end - point);
    double result = 0.0;
    std::from_chars(text, cut, result);
    return result;
}
}  // namespace

double TunerStoredRadius(float radius) { return TruncateDecimals(radius, 2); }

double TunerStoredStrength(float strength) { return TruncateDecimals(strength, 3); }

void ApplyTunerGain(const std::uint8_t* rgb, const float* luminance, const float* equalised, std::size_t count,
                    std::uint8_t* out)
{
    for (std::size_t i = 0; i < count; ++i) {
        // The equalisation normalises its source, so the darkest pixels reach 0: black, not x / 0.
        const float gain = luminance[i] > 0.0f ? equalised[i] / luminance[i] : 0.0f;
        for (int c = 0; c < 3; ++c) {
            const float v = std::min(255.0f, float(rgb[i * 3 + c]) * gain);
            out[i * 3 + c] = v > 0.0f ? std::uint8_t(v) : 0;
        }
    }
}
