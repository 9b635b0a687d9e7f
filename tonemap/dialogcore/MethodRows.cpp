/*
 * One constant layout per method, -1 and 0 to 5, built from small constexpr helpers and found by
 * linear search, plus the conversion from a parameter value to a slider position. Row and Off
 * rerange a row and leave it enabled or greyed; Kept sets only the caption and state, and the
 * slider keeps its range and position.
 */
#include "tonemap/dialogcore/MethodRows.h"

#include <climits>
#include <cmath>

namespace {
constexpr MethodRowSpec Row(const char* caption, int lo, int hi, double k)
{
    return {caption, true, lo, hi, k, RowState::Enabled};
}
constexpr MethodRowSpec Off(const char* caption, int lo, int hi, double k)
{
    return {caption, true, lo, hi, k, RowState::Off};
}
constexpr MethodRowSpec Kept(const char* caption, RowState state)
{
    return {caption, false, 0, 0, 0.0, state};
}
// A null caption keeps the row's current caption as well.
constexpr MethodRowSpec kHidden = Kept(nullptr, RowState::Hidden);
constexpr MethodRowSpec kKeptOff = Kept(nullptr, RowState::Off);
// Shared rows: with k 100 the range 0..100 covers values 0 to 1, and with k 10 the radius range
// 10..150 covers 1 to 15.
constexpr MethodRowSpec kVivid = Row("Vivid Colors", 0, 100, 100);
constexpr MethodRowSpec kDramaticRadius = Row("Dramatic Light Radius", 10, 150, 10);
constexpr MethodRowSpec kDramaticStrength = Row("Dramatic Light Strength", 0, 100, 100);
constexpr MethodRowSpec kSmoothness = Row("Surface Smoothness", 0, 100, 100);
constexpr MethodRowSpec kSaturation = Row("Color Saturation", 0, 100, 100);

// The trailing flags are the light mask menu, the Vivid menu and the Light Tuner: only method 0
// enables the menu, only 0 and 1 show the tuner, and only 2 hides the Vivid menu.
constexpr MethodControlSpec kSpecs[] = {
    {0,
     {Row("Brightness", 60, 300, 10), kSaturation, kDramaticRadius, kDramaticStrength, kVivid, kSmoothness},
     true, true, true},
    {1,
     {Off("Brightness", 100, 500, 10), Row("Natural/Saturated", 0, 100, 100), kDramaticRadius, kDramaticStrength,
      kVivid, kSmoothness},
     false, true, true},
    {2,
     {Row("Brightness", -100, 100, 10), Row("Bighten Shadows (Dodge)", 0, 100, 10), Row("Saturation", 0, 170, 100),
      Row("Radius", 0, 100, 10), Row("Darken Highlights (Burn)", 0, 200, 10), kHidden},
     false, false, false},
    {3,
     {Kept("Brightness", RowState::Off), Kept("Color Saturation", RowState::Off), Row("Light Radius", 10, 150, 10),
      Row("Light Strength", 0, 100, 100), kVivid, kHidden},
     false, true, false},
    {4,
     {Row("Brightness", 0, 100, 100), Row("Color Saturation", 0, 200, 100), Row("Sharpnes", 100, 500, 100),
      kKeptOff, kVivid, kHidden},
     false, true, false},
    {5,
     {Row("Brightness", 100, 280, 10), kSaturation, Row("Light Radius", 10, 300, 10),
      Row("Light Strength", 0, 100, 100), kVivid, kHidden},
     false, true, false},
    {-1,
     {Row("Color Contrast", 0, 100, 100), Row("Color Saturation", 0, 300, 100), kKeptOff, kKeptOff, kKeptOff,
      kHidden},
     false, true, false},
};
}  // namespace

// Returns a pointer into the static table, valid for the whole run.
const MethodControlSpec* FindMethodControlSpec(int method)
{
    for (const MethodControlSpec& spec : kSpecs)
        if (spec.method == method)
            return &spec;
    return nullptr;
}

// Truncates toward zero: 1.259 at k 100 gives 125 and -0.35 at k 10 gives -3; NaN gives 0, and
// infinities give the int limits.
int SliderPosition(double value, double k)
{
    const double scaled = std::trunc(value * k);
    if (std::isnan(scaled))
        return 0;
    if (scaled >= double(INT_MAX))
        return INT_MAX;
    if (scaled <= double(INT_MIN))
        return INT_MIN;
    return int(scaled);
}
