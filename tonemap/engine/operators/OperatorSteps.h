#pragma once
// Steps that several operators share: decoding the source into planes or a scan, the
// histogram library's rendering of a source, and the soft "light" blend.

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "image/FloatPlane.h"
#include "image/HdrImage.h"
#include "platform/base/ProgressPulse.h"
#include "tonemap/engine/kernels/ColorMath.h"
#include "tonemap/engine/kernels/TmLibrary.h"

struct FloatPlane;

// Allocates every plane at width x height, asking for huge pages (they are touched at once).
void AllocateWorkPlanes(std::initializer_list<FloatPlane*> planes, int width, int height);

// Scene XYZ of every pixel, the radiance decoded with the given factor (179, or 1 where the
// operator normalises its result anyway).
void DecodeToXyz(const CHdrImage& source, FloatPlane& x, FloatPlane& y, FloatPlane& z, float factor);
// Rows of linear RGB, written by readRow(row, r, g, b) into the planes' rows, turned into
// X, Y, Z in place. Rows run in parallel.
template <typename ReadRow>
void ReadRowsToXyz(int width, int height, FloatPlane& x, FloatPlane& y, FloatPlane& z, const ReadRow& readRow)
{
    ParallelForWithPulse(0, height, std::size_t(width), [&](int row) {
        float* xr = x.Row(row);
        float* yr = y.Row(row);
        float* zr = z.Row(row);
        readRow(row, xr, yr, zr);
        for (int i = 0; i < width; ++i)
            ApplyColorMatrix(xr[i], yr[i], zr[i], &xr[i], &yr[i], &zr[i], kRgbToXyz);
    });
}

// Radiance planes (factor 179) and their luminance, the Y of the sRGB-to-XYZ matrix.
void DecodeWithLuminance(const CHdrImage& source, FloatPlane& r, FloatPlane& g, FloatPlane& b, FloatPlane& y);
// Radiance planes only; y, when the caller keeps one, is not touched.
void DecodeRadiance(const CHdrImage& source, FloatPlane& r, FloatPlane& g, FloatPlane& b);

// The histogram library's 8-bit rendering (R, G, B per pixel) of the source decoded with
// the given factor. Where the library builds no map it falls back to its linear map, and a
// picture with no countable pixel comes out black.
std::unique_ptr<std::uint8_t[]> LibraryRendering(const CHdrImage& source, float factor);
// The same, telling onStep as each step of the library's sequence finishes.
std::unique_ptr<std::uint8_t[]> LibraryRendering(const CHdrImage& source, float factor, const TmStepObserver& onStep);
// The same for a packed float RGB scan of count pixels.
std::unique_ptr<std::uint8_t[]> LibraryRendering(const float* scan, std::size_t count);

// The soft light blend on one channel on 0..255 with a mask value n: a dark area (n above
// 128) is multiplied by 2n / 255, a bright one screened, mixed in by strength.
inline float LightBlend(float c, int n, float strength)
{
    const double blended = n > 128 ? 2.0 * n * c / 255.0 : 255.0 - 2.0 * (255 - n) * (255.0 - c) / 255.0;
    return float(strength * blended + (1.0f - strength) * c);
}

// LightBlend on the three channels of one colour.
inline void BlendWithMask(float* c, int n, float strength)
{
    for (int i = 0; i < 3; ++i)
        c[i] = LightBlend(c[i], n, strength);
}

// Inverted luminance on 0..255 as a mask byte, kept to 0..255 (NaN gives 255).
inline std::uint8_t InvertedMaskByte(float luminance255)
{
    if (!(luminance255 > 0.0f))
        return 255;
    return luminance255 >= 255.0f ? 0 : std::uint8_t(255 - int(luminance255));
}
