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

// Applies the gain to the colour planes r, g, b (on 0..1) and hands every pixel to
// finish(r, g, b, x, y, index) with index the pixel's number, row by row. mask (a byte a
// pixel) may be null. finish must only write its own pixel: rows run in parallel.
template <typename Finish>
void ForEachGainedPixel(const FloatPlane& r, const FloatPlane& g, const FloatPlane& b, const FloatPlane& equalised,
                        const FloatPlane& normalised, const std::uint8_t* mask, Finish&& finish)
{
    const int width = r.width;
    const int height = r.height;
#pragma omp parallel for schedule(dynamic, 16)
    for (int row = 0; row < height; ++row) {
        const float* rr = r.Row(row);
        const float* gr = g.Row(row);
        const float* br = b.Row(row);
        const float* eq = equalised.Row(row);
        const float* norm = normalised.Row(row);
        const std::size_t rowStart = std::size_t(row) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            const std::size_t index = rowStart + std::size_t(x);
            const float gain = LocalContrastGain(eq[x], norm[x], mask ? mask + index : nullptr);
            finish(gain * rr[x], gain * gr[x], gain * br[x], x, row, index);
        }
    }
}
