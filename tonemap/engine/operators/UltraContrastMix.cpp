/*
 * Builds the colours for the mixed Ultra-Contrast path, one row per task. Each pixel's XYZ is
 * scaled so that Y takes its ceiling-equalised value, then converted to RGB. When a library
 * rendering is given, that RGB is blended with the rendering's bytes by mix. The result is written
 * back in place, with red in x, green in g and blue in z, and lum gets its luminance; y is only
 * read.
 */
#include "tonemap/engine/operators/UltraContrastMix.h"

#include <cstddef>

#include "image/FloatPlane.h"
#include "platform/base/ProgressPulse.h"
#include "tonemap/engine/kernels/CeilingEqualisation.h"
#include "tonemap/engine/kernels/ColorMath.h"

void MixEqualisedColours(const CCeilingEqualisation& equalisation, FloatPlane& x, const FloatPlane& y, FloatPlane& z,
                         FloatPlane& g, FloatPlane& lum, const std::uint8_t* library, float mix)
{
    const int width = y.width;
    const int height = y.height;
    const float keep = 1.0f - mix;
    ParallelForWithPulse(0, height, std::size_t(width), [&](int row) {
        float* xr = x.Row(row);
        const float* yr = y.Row(row);
        float* zr = z.Row(row);
        float* gr = g.Row(row);
        float* lr = lum.Row(row);
        const std::uint8_t* lib = library ? library + std::size_t(row) * std::size_t(width) * 3 : nullptr;
        for (int i = 0; i < width; ++i) {
            float r = 0.0f, gg = 0.0f, b = 0.0f;
            // A black pixel has no scale factor (0 / 0): its equalised colour is black.
            if (yr[i] != 0.0f) {
                const float s = equalisation.Map(yr[i]) / yr[i];
                ApplyColorMatrix(xr[i] * s, yr[i] * s, zr[i] * s, &r, &gg, &b, kXyzToRgb);
            }
            if (lib) {
                r = keep * float(lib[3 * i]) / 255.0f + mix * r;
                gg = keep * float(lib[3 * i + 1]) / 255.0f + mix * gg;
                b = keep * float(lib[3 * i + 2]) / 255.0f + mix * b;
            }
            xr[i] = r;
            gr[i] = gg;
            zr[i] = b;
            // The weights are 255 × (0.299, 0.587, 0.114) and add up to 255, so a white pixel at
            // 1, 1, 1 gives exactly 255 and lum lies on 0..255 for colours on 0..1.
            lr[i] = 76.245f * r + 149.685f * gg + 29.07f * b;
        }
    });
}
