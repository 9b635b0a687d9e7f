#pragma once
// Small per-pixel and per-line tools of the drawing filters: lightness, HSL on a 0..255 scale,
// ratio percentiles of two blurred lightness planes, and the stores of blurred lines.

#include <algorithm>
#include <cstddef>
#include <cstdint>

// A value limited to 0..255 and truncated; NaN gives 0.
inline int TruncToByte(double v)
{
    if (!(v > 0.0))
        return 0;
    return v >= 255.0 ? 255 : int(v);
}

// trunc((max + min) / 2 + 0.5), in integers.
inline int RgbLightness(int r, int g, int b)
{
    const int top = std::max({r, g, b});
    const int bottom = std::min({r, g, b});
    return (top + bottom + 1) / 2;
}

// Scale of the drawing patterns and blur radii: one step per 550 pixels of width, at least 1.
int SketchScale(int width);

// Percentile of the ratios data / ref (over ref != 0) on one side of x, in steps of 0.001:
// below counts r < x and gives x - q, otherwise x <= r < 2 counts and gives q - x, where q is
// the first bin whose running share of the counted ratios exceeds fraction. With fraction 0 or
// nothing counted: 1 (below) or 0; when no bin exceeds the fraction: 0 (below) or 1.
double RatioPercentile1000(const std::uint8_t* data, const std::uint8_t* ref, std::size_t count, double fraction,
                           bool below, double x);
// The same over the ratios below 1 in steps of 0.01: 1 - q; fraction 0 or nothing counted
// gives 1, no bin exceeding the fraction gives 0.
double RatioPercentile100(const std::uint8_t* data, const std::uint8_t* ref, std::size_t count, double fraction);

// out[k * step] = a[k] + b[k], limited to 0..255 and truncated.
void AddClampRow(const double* a, const double* b, std::uint8_t* out, int step, int count);
// Per pixel of `channels` values: each a + b limited to 0..255 and truncated; out (every step
// bytes) is the lightness of the three, or the single value when channels < 3.
void AddClampLightness(const double* a, const double* b, std::uint8_t* out, int step, int channels, int count);

// HSL on 0..255, in place: (r, g, b) becomes (h, s, l) and back, each rounded.
void RgbToHsl255(int& r, int& g, int& b);
void HslToRgb255(int& h, int& s, int& l);
// One channel of HslToRgb255 for a hue (wrapped once into 0..255), saturated to 0..255.
int HslHueValue255(double p, double q, double h);

// Copies column min(x, width - 1) of an RGB picture, rows firstRow..height - 1, into a line of
// three doubles per pixel.
void CopyRowClamped(const std::uint8_t* rgb, double* line, int x, int firstRow, int width, int height);
