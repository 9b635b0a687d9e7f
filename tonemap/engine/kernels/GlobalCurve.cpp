#include "tonemap/engine/kernels/GlobalCurve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>

#include "image/FloatPlane.h"
#include "platform/base/ProgressPulse.h"

namespace {

// Extremes and log-sum of the luminance. The logarithms of a stretch of pixels are computed
// in parallel into a buffer that stays in cache; the sum then runs over it in pixel order on
// one thread, so it is the same for any thread count.
LuminanceStats MeasureLuminanceValues(const float* y, std::size_t n)
{
    constexpr std::size_t kStretch = std::size_t(1) << 18;
    const std::unique_ptr<float[]> logs(new float[std::min(n, kStretch)]);
    LuminanceStats stats{y[0], y[0], 0.0f};
    for (std::size_t first = 0; first < n; first += kStretch) {
        const std::ptrdiff_t count = std::ptrdiff_t(std::min(kStretch, n - first));
        const float* in = y + first;
        float hi = stats.maximum, lo = stats.minimum;
#pragma omp parallel for schedule(static) reduction(max : hi) reduction(min : lo)
        for (std::ptrdiff_t i = 0; i < count; ++i) {
            logs[std::size_t(i)] = std::log(in[i] + 0.000023f);
            hi = std::max(hi, in[i]);
            lo = std::min(lo, in[i]);
        }
        stats.maximum = hi;
        stats.minimum = lo;
        for (std::ptrdiff_t i = 0; i < count; ++i)
            stats.logSum += logs[std::size_t(i)];
        ProgressPulse();  // a big picture takes a hundred stretches
    }
    return stats;
}

// The curve's exponent from where the log-average sits between the extremes. A black pixel
// (ln 0 = -inf) gives k = 0; so does a range of 0 (flat or all-black picture), where the
// ratio is 0 / 0.
float CurveExponent(float logMax, float logMin, float average)
{
    const float numerator = logMax - std::log(average);
    const float denominator = logMax - logMin;
    float k = numerator / denominator;
    if (!(denominator > 0.0f) || !std::isfinite(k))
        k = 0.0f;
    return 0.7f * std::pow(k, 1.4f) + 0.3f;
}

}  // namespace

LuminanceStats MeasureLuminance(const FloatPlane& y)
{
    if (y.Count() == 0)
        return {0.0f, 0.0f, 0.0f};
    return MeasureLuminanceValues(y.data.get(), y.Count());
}

void ApplyGlobalCurve(FloatPlane& r, FloatPlane& g, FloatPlane& b, const FloatPlane& y, float brightness, float mix)
{
    const std::size_t n = y.Count();
    if (n == 0)
        return;
    const LuminanceStats stats = MeasureLuminance(y);
    const float average = std::exp(stats.logSum / float(n));
    ApplyZoneCurve(r, g, b, y, brightness, mix, std::log(stats.maximum), std::log(stats.minimum), average);
}

void ApplyZoneCurve(FloatPlane& r, FloatPlane& g, FloatPlane& b, const FloatPlane& y, float level, float mix,
                    float logMax, float logMin, float average)
{
    if (y.Count() == 0)
        return;
    const float p = CurveExponent(logMax, logMin, average);
    const float f = std::exp(-level);
    const float keep = 1.0f - mix;
    const int width = y.width;
    const int height = y.height;

    float lo = 1.0f, hi = 0.0f;
    // The bands' extremes are combined in band order; min and max do not depend on it.
    ForEachPulseBand(0, height, std::size_t(width), [&](int firstRow, int endRow) {
        float bandLo = lo, bandHi = hi;
#pragma omp parallel for schedule(dynamic, 16) reduction(max : bandHi) reduction(min : bandLo)
        for (int row = firstRow; row < endRow; ++row) {
            float* planes[3] = {r.Row(row), g.Row(row), b.Row(row)};
            const float* yr = y.Row(row);
            for (int x = 0; x < width; ++x) {
                const float lum = yr[x];
                if (lum == 0.0f)
                    continue;  // black pixels keep their values
                // With mix 1 every channel adapts to the same value: one pow serves all three.
                float lastAdapt = std::numeric_limits<float>::quiet_NaN();
                float response = 0.0f;
                for (float* plane : planes) {
                    float c = plane[x];
                    float adapt = keep * c + mix * lum;
                    if (adapt < 0.0f)
                        adapt = 0.0f;
                    if (c != 0.0f) {
                        if (!(adapt == lastAdapt)) {
                            response = std::pow(f * adapt, p);
                            lastAdapt = adapt;
                        }
                        c = c / (c + response);
                        bandHi = std::max(bandHi, c);
                        bandLo = std::min(bandLo, c);
                        plane[x] = c;
                    }
                }
            }
        }
        lo = bandLo;
        hi = bandHi;
    });

    // A range of 0 (flat picture, or no pixel with light) keeps the compressed values,
    // which already lie on 0..1.
    const float range = hi - lo;
    if (!(range > 0.0f))
        return;
    ParallelForWithPulse(0, height, std::size_t(width), [&](int row) {
        for (float* plane : {r.Row(row), g.Row(row), b.Row(row)})
            for (int x = 0; x < width; ++x)
                plane[x] = (plane[x] - lo) / range;
    });
}
