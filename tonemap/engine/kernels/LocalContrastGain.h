#pragma once
// The last step of the local-contrast operators: the adaptive equalisation of the luminance
// reaches the colours as a per-pixel gain, equalised over normalised luminance.

#include <cstddef>
#include <cstdint>

#include "image/FloatPlane.h"

// The gain of one pixel, pulled towards 1 by its light-mask byte when there is one. A
// normalised luminance of 0 has no defined gain (0 / 0): the gain is 0 and the pixel black.
inline float LocalContrastGain(float equalised, float normalised, const std::uint8_t* maskByte)
{
    if (normalised == 0.0f)
        return 0.0f;
    float gain = equalised / normalised;
    if (maskByte) {
        const float m = float(*maskByte) / 255.0f;
        gain = m * gain + (1.0f - m);
    }
    return gain;
}

// One row of the colour planes r, g, b (on 0..1) with the gain applied, packed into rgb.
// mask (a byte a pixel of the whole picture) may be null.
inline void GainedRow(const FloatPlane& r, const FloatPlane& g, const FloatPlane& b, const FloatPlane& equalised,
                      const FloatPlane& normalised, const std::uint8_t* mask, int row, float* rgb)
{
    const int width = r.width;
    const float* rr = r.Row(row);
    const float* gr = g.Row(row);
    const float* br = b.Row(row);
    const float* eq = equalised.Row(row);
    const float* norm = normalised.Row(row);
    const std::size_t rowStart = std::size_t(row) * std::size_t(width);
    for (int x = 0; x < width; ++x) {
        const float gain = LocalContrastGain(eq[x], norm[x], mask ? mask + rowStart + std::size_t(x) : nullptr);
        rgb[3 * x] = gain * rr[x];
        rgb[3 * x + 1] = gain * gr[x];
        rgb[3 * x + 2] = gain * br[x];
    }
}
