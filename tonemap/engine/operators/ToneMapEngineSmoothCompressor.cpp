// Method 2, "Smooth Compressor": the photoreceptor curve at three levels (middle, a lower one
// for the light areas, a higher one for the dark areas), blended through two blurred masks,
// and the blended luminance stretched between two percentiles of its histogram.

#include <algorithm>
#include <cmath>

#include "image/FloatHistogram.h"
#include "image/FloatPlane.h"
#include "image/ImageFilters.h"
#include "platform/base/ProgressPulse.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/finishing/FinishedOutput.h"
#include "tonemap/engine/finishing/FinishingMath.h"
#include "tonemap/engine/kernels/ByteBuffer.h"
#include "tonemap/engine/kernels/GlobalCurve.h"
#include "tonemap/engine/operators/OperatorSteps.h"

namespace {

struct CurvedPlanes {
    FloatPlane r, g, b;
};

std::uint8_t CurveByte(float c)
{
    return StoreByte(c * 255.0f);
}

// Stores one curved rendering as bytes, and the light mask from the curved values when given.
void StoreRendering(const CurvedPlanes& planes, std::uint8_t* rendering, std::uint8_t* lightMask)
{
    const int width = planes.r.width;
    const int height = planes.r.height;
    ParallelForWithPulse(0, height, std::size_t(width), [&](int row) {
        const std::size_t start = std::size_t(row) * std::size_t(width);
        const float* rr = planes.r.Row(row);
        const float* gr = planes.g.Row(row);
        const float* br = planes.b.Row(row);
        std::uint8_t* out = rendering + start * 3;
        for (int x = 0; x < width; ++x) {
            out[3 * x] = CurveByte(rr[x]);
            out[3 * x + 1] = CurveByte(gr[x]);
            out[3 * x + 2] = CurveByte(br[x]);
            if (lightMask)
                lightMask[start + std::size_t(x)] = StoreByte(76.245f * rr[x] + 149.685f * gr[x] + 29.07f * br[x]);
        }
    });
}

// The inverted luminance of the dark rendering's bytes.
void DarkMask(const std::uint8_t* dark, std::uint8_t* mask, std::size_t count)
{
#pragma omp parallel for schedule(static)
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = dark + 3 * i;
        mask[i] = InvertedMaskByte(0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]);
    }
}

struct ByteRange {
    float low;
    float span;  // 0 for a flat mask
};

ByteRange RangeOf(const std::uint8_t* mask, std::size_t count)
{
    const auto [lo, hi] = std::minmax_element(mask, mask + count);
    return {float(*lo), float(*hi) - float(*lo)};
}

// Where the mask lies on its own range; a flat mask counts as 0 everywhere, so it hands no
// pixel over to its rendering.
float MaskWeight(std::uint8_t value, const ByteRange& range)
{
    return range.span > 0.0f ? (float(value) - range.low) / range.span : 0.0f;
}

CFloatHistogram EmptyLuminanceHistogram()
{
    CFloatHistogram histogram;
    histogram.Allocate(256, 0.0f, 255.0f);
    histogram.Fill(0.0f);
    return histogram;
}

// The blended luminance on 0..255 in 256 bins. Every count is a whole number, exact in the
// double bins, so the threads' own histograms add up to the same bins in any order.
CFloatHistogram CountBlendedLuminance(const FloatPlane& y)
{
    CFloatHistogram histogram = EmptyLuminanceHistogram();
    const int height = y.height;
#pragma omp parallel
    {
        CFloatHistogram own = EmptyLuminanceHistogram();
#pragma omp for schedule(dynamic, 16) nowait
        for (int row = 0; row < height; ++row) {
            const float* values = y.Row(row);
            for (int x = 0; x < y.width; ++x)
                own.Add(values[x], 1.0f);
        }
#pragma omp critical
        for (int i = 0; i < histogram.GetCount(); ++i)
            histogram.GetBins()[i] += own.GetBin(i);
    }
    return histogram;
}

}  // namespace

namespace {

// Checkpoints of the preview strip.
enum Progress : int {
    kStarted = 0,
    kPlanesReady = 10,
    kDecoded = 20,
    kMiddleRendered = 30,
    kLightRendered = 40,
    kDarkRendered = 50,
    kLightMaskBlurred = 60,
    kDarkMaskBlurred = 70,
    kHistogramCounted = 80,
    kBlended = 90,
    kDone = 100,
};

}  // namespace

// The dispatcher computes light from the "Darken Highlights (Burn)" row and dark from the
// "Bighten Shadows (Dodge)" row; the parameter blocks store those rows under the opposite
// names ("Light" is the Dodge row, "Dark" the Burn row). Both namings are kept as they are.
void CToneMapEngine::MapSmoothCompressor(std::uint8_t* out, CHdrImage* source, float middle, float light, float dark,
                                         float saturation, float radius, float gamma, bool curves, bool equalizer,
                                         bool hueShift, int filter, bool colorMatch, float matchStrength,
                                         int kelvinIndex)
{
    MapSmoothCompressor(out, source, middle, light, dark, saturation, radius, gamma,
                        {curves, equalizer, hueShift, filter, colorMatch, matchStrength, kelvinIndex});
}

void CToneMapEngine::MapSmoothCompressor(std::uint8_t* out, CHdrImage* source, float middle, float light, float dark,
                                         float saturation, float radius, float gamma, const FinishingArgs& args)
{
    if (!out || !source || !source->HasData())
        return;
    const int width = source->GetWidth();
    const int height = source->GetHeight();
    const std::size_t count = std::size_t(width) * std::size_t(height);
    Host().SetPreviewProgress(kStarted);
    CurvedPlanes planes;
    FloatPlane y;
    AllocateWorkPlanes({&planes.r, &planes.g, &planes.b, &y}, width, height);
    ByteBuffer middleBytes(count * 3), lightBytes(count * 3), darkBytes(count * 3);
    ByteBuffer lightMask(count), darkMask(count);
    float extra = 0.0f;
    if (saturation > 1.0f) {
        extra = saturation - 1.0f;
        saturation = 1.0f;
    }
    const float q = m_nPlaceholderWidth > 0 ? 0.2f * float(width) / float(m_nPlaceholderWidth) : 1.0f;
    const float maskRadius = (q < 1.0f ? 1.0f : q) * radius;

    Host().SetPreviewProgress(kPlanesReady);
    CWaitCursorScope wait(Host());
    DecodeWithLuminance(*source, planes.r, planes.g, planes.b, y);
    const LuminanceStats stats = MeasureLuminance(y);
    const float average = std::exp(stats.logSum / float(count));
    const float logMax = std::log(stats.maximum);
    const float logMin = std::log(stats.minimum);
    Host().SetPreviewProgress(kDecoded);

    const struct {
        float level;
        std::uint8_t* bytes;
        std::uint8_t* mask;
        int progress;
    } renderings[3] = {{middle, middleBytes.data(), nullptr, kMiddleRendered},
                       {light, lightBytes.data(), lightMask.data(), kLightRendered},
                       {dark, darkBytes.data(), nullptr, kDarkRendered}};
    // The zone curve works in place: the first rendering takes the planes as decoded above,
    // each later one decodes the source afresh.
    for (const auto& rendering : renderings) {
        if (&rendering != &renderings[0])
            DecodeRadiance(*source, planes.r, planes.g, planes.b);
        ApplyZoneCurve(planes.r, planes.g, planes.b, y, rendering.level, saturation, logMax, logMin, average);
        StoreRendering(planes, rendering.bytes, rendering.mask);
        Host().SetPreviewProgress(rendering.progress);
    }
    DarkMask(darkBytes.data(), darkMask.data(), count);

    const ByteRange lightRange = RangeOf(lightMask.data(), count);
    const ByteRange darkRange = RangeOf(darkMask.data(), count);
    CImageFilters::GaussBlurPlane(lightMask.data(), width, height, double(maskRadius));
    Host().SetPreviewProgress(kLightMaskBlurred);
    CImageFilters::GaussBlurPlane(darkMask.data(), width, height, double(maskRadius));
    Host().SetPreviewProgress(kDarkMaskBlurred);

    // Blend: the light rendering takes over where it is bright itself, the dark one where it
    // is dark itself. R, G, B get the blend on 0..255 and Y its luminance.
    ParallelForWithPulse(0, height, std::size_t(width), [&](int row) {
        const std::size_t start = std::size_t(row) * std::size_t(width);
        float* channels[3] = {planes.r.Row(row), planes.g.Row(row), planes.b.Row(row)};
        float* yr = y.Row(row);
        for (int x = 0; x < width; ++x) {
            const std::size_t i = start + std::size_t(x);
            const float a = MaskWeight(lightMask[i], lightRange);
            const float d = MaskWeight(darkMask[i], darkRange);
            const float rest = (1.0f - a) * (1.0f - a);
            const float lightWeight = 1.0f - rest;
            for (int c = 0; c < 3; ++c) {
                const float c1 = lightWeight * lightBytes[3 * i + c] + rest * middleBytes[3 * i + c];
                channels[c][x] = d * darkBytes[3 * i + c] + (1.0f - d) * c1;
            }
            yr[x] = 0.299f * channels[0][x] + 0.587f * channels[1][x] + 0.114f * channels[2][x];
        }
    });
    for (ByteBuffer* buffer : {&middleBytes, &lightBytes, &darkBytes, &lightMask, &darkMask})
        buffer->Free();

    const CFloatHistogram histogram = CountBlendedLuminance(y);
    Host().SetPreviewProgress(kHistogramCounted);
    const float lo = histogram.LowerPercentile(0.001f);
    const float hi = histogram.UpperPercentile(0.0005f);
    // Equal percentiles (a flat picture) leave the blended luminance unstretched.
    const bool stretch = hi > lo;
    const float stretchScale = stretch ? 255.0f / (hi - lo) : 1.0f;
    const float exponent = 1.0f / gamma;
    const auto rowColours = [&](int row, float* rgb) {
        const float* rr = planes.r.Row(row);
        const float* gr = planes.g.Row(row);
        const float* br = planes.b.Row(row);
        const float* yr = y.Row(row);
        for (int x = 0; x < width; ++x) {
            float target = yr[x];
            if (stretch) {
                target = (target - lo) * stretchScale;
                target = target <= 0.0f ? 0.0f : std::min(target, 255.0f);
            }
            const float v = 0.299f * rr[x] + 0.587f * gr[x] + 0.114f * br[x];
            // A blended luminance of 0 has no scale factor (0 / 0): the pixel is black.
            const float s = v != 0.0f ? target / v : 0.0f;
            float* c = rgb + 3 * x;
            c[0] = std::min(s * rr[x], 255.0f);
            c[1] = std::min(s * gr[x], 255.0f);
            c[2] = std::min(s * br[x], 255.0f);
            if (extra > 0.0f)
                ApplyLinearVivid(extra, &c[0], &c[1], &c[2]);  // the formula does not depend on the scale
            if (gamma != 1.0f)
                for (int i = 0; i < 3; ++i)
                    c[i] = 255.0f * std::pow(c[i] / 255.0f, exponent);
        }
    };
    WriteFinishedOutput(out, width, height, args, rowColours, [&] {
        Host().SetPreviewProgress(kBlended);
        for (FloatPlane* plane : {&planes.r, &planes.g, &planes.b, &y})
            plane->Free();
    });
    Host().SetPreviewProgress(kDone);
}
