#include "tonemap/engine/kernels/PhotographicToneMap.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/base/ProgressPulse.h"
#include "platform/base/HugePages.h"
#include "tonemap/engine/kernels/LargeAllocation.h"
#include "tonemap/engine/kernels/PhotographicPyramid.h"

namespace {

constexpr double kActivityThreshold = 0.05;

// exp of the mean of ln(L + 0.00001): per-row sums added in row order, so any thread count agrees.
double LogAverageLuminance(const FloatPlane& in)
{
    std::vector<double> rowSums(static_cast<std::size_t>(in.height));
    ParallelForWithPulse(0, in.height, std::size_t(in.width), [&](int y) {
        const float* row = in.Row(y);
        double sum = 0.0;
        for (int x = 0; x < in.width; ++x)
            sum += std::log(double(row[x]) + 0.00001);
        rowSums[std::size_t(y)] = sum;
    });
    double sum = 0.0;
    for (const double s : rowSums)
        sum += s;
    return std::exp(sum / double(in.Count()));
}

// What the scale choice needs besides the pyramid, computed once: the taps of every column
// at every scale, and for every scale d the term 2^phi key / s_d^2 that keeps the activity
// of dark neighbourhoods down.
struct ScaleChoice {
    int lastScale = 0;   // the chosen index when no neighbourhood shows an edge
    int lastLevel = 0;   // scales beyond the pyramid are not looked at
    std::vector<double> sharpening;
    std::vector<std::vector<CPhotographicPyramid::Tap>> columnTaps;  // [scale][x], scale >= 1
};

ScaleChoice PrepareScaleChoice(const CPhotographicPyramid& pyramid, int width, const PhotographicParams& p)
{
    ScaleChoice choice;
    choice.lastScale = p.scales - 1;
    choice.lastLevel = pyramid.Levels();
    const double logLow = std::log(double(p.lowScale));
    const double logHigh = std::log(double(p.highScale));
    const double sharpening = std::pow(2.0, double(p.phi)) * double(p.key);
    for (int d = 0; d < p.scales - 1; ++d) {
        const double s = std::exp(logLow + double(d) / double(p.scales) * (logHigh - logLow));
        choice.sharpening.push_back(sharpening / (s * s));
    }
    const int sampledScales = std::min(std::max(p.scales - 1, 0), pyramid.Levels());
    choice.columnTaps.resize(std::size_t(sampledScales) + 1);
    for (int scale = 1; scale <= sampledScales; ++scale) {
        auto& taps = choice.columnTaps[std::size_t(scale)];
        taps.resize(std::size_t(width));
        for (int x = 0; x < width; ++x)
            taps[std::size_t(x)] = pyramid.AxisTap(x, scale);
    }
    return choice;
}

// The local average a pixel is compressed by: at the largest scale whose neighbourhood differs
// little from the next larger one (scale 0 being the pixel itself).
double LocalAverage(const CPhotographicPyramid& pyramid, const ScaleChoice& choice, double own, int x,
                    const CPhotographicPyramid::Tap* rowTaps)
{
    double v1 = own;
    for (int d = 0; d < choice.lastScale; ++d) {
        if (d >= choice.lastLevel)
            return v1;
        const int next = d + 1;
        const double v2 = pyramid.Sample(next, choice.columnTaps[std::size_t(next)][std::size_t(x)], rowTaps[next]);
        const double activity = std::fabs((v1 - v2) / (v1 + choice.sharpening[std::size_t(d)]));
        if (activity > kActivityThreshold)
            return v1;
        v1 = v2;
    }
    return v1;
}

}  // namespace

void PhotographicToneMap(const FloatPlane& in, FloatPlane& out, const PhotographicParams& params)
{
    const int width = in.width;
    const int height = in.height;
    AllocateLargePlane(out, width, height);
    if (width <= 0 || height <= 0)
        return;
    const double scale = double(params.key) / LogAverageLuminance(in);
    // Not initialised: every value is written below.
    const std::unique_ptr<double[]> luminance(new double[in.Count()]);
    AdviseHugePages(luminance.get(), in.Count() * sizeof(double));
    ParallelForWithPulse(0, height, std::size_t(width), [&](int y) {
        const float* src = in.Row(y);
        double* dst = luminance.get() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x)
            dst[x] = double(src[x]) * scale;
    });

    const CPhotographicPyramid pyramid(luminance.get(), width, height);
    const ScaleChoice choice = PrepareScaleChoice(pyramid, width, params);
    const bool local = params.localScales;
    const int sampledScales = int(choice.columnTaps.size()) - 1;
    ParallelForWithPulse(0, height, std::size_t(width), [&](int y) {
        std::vector<CPhotographicPyramid::Tap> rowTaps(std::size_t(sampledScales) + 1);
        for (int s = 1; s <= sampledScales; ++s)
            rowTaps[std::size_t(s)] = pyramid.AxisTap(y, s);
        float* row = out.Row(y);
        const double* lum = luminance.get() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            // Without local scales every pixel is compressed by itself.
            const double average = local ? LocalAverage(pyramid, choice, lum[x], x, rowTaps.data()) : lum[x];
            row[x] = float(lum[x] / (1.0 + average));
        }
    });
}
