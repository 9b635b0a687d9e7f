#pragma once
// The Light Tuner's arithmetic, window-free: the radius range the picker's vertical axis
// covers, the marker from the values and back, the values Apply stores, and the preview's
// gain from the equalised luminance.

#include <cstdint>

struct TunerRange {
    float low;
    float high;
};

struct TunerMarker {
    int x;
    int y;
};

// One unit around the radius, starting no lower than 1.
TunerRange TunerRangeAround(float radius);
// The presets' ranges: 0 "Low" 1..3.5, 1 "Medium" 3.5..5, 2 "High" 5..6; false for any other index.
bool TunerPresetRange(int index, TunerRange& range);
// The preset preselected for a radius.
int TunerPresetFor(float radius);
// x = strength x 255, y = 255 at the range's low end and 0 at its top, both kept to 0..255.
TunerMarker TunerMarkerFor(float strength, float radius, const TunerRange& range);
float TunerStrengthAt(int markerX);
float TunerRadiusAt(int markerY, const TunerRange& range);
// What Apply stores: the radius truncated to two decimals, the strength to three, cut from the
// float's shortest decimal form so that a value nobody moved comes back unchanged.
double TunerStoredRadius(float radius);
double TunerStoredStrength(float strength);
// Scales every pixel of rgb (packed, count pixels) by equalised / luminance, each channel
// trunc(min(255, c x gain)) into out. A pixel whose luminance is 0 is written black.
void ApplyTunerGain(const std::uint8_t* rgb, const float* luminance, const float* equalised, std::size_t count,
                    std::uint8_t* out);
