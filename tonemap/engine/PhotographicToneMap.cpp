/*
 * Scales luminance so that its log average equals the key, then builds a Gaussian pyramid over it.
 * For each pixel it can pick the largest neighbourhood scale with little activity, then writes L /
 * (1 + V), where V is the average at that scale.
 */
#include "tonemap/engine/PhotographicToneMap.h"

#include <cmath>
#include <vector>

#include "tonemap/engine/PhotographicPyramid.h"

namespace {

constexpr double kActivityThreshold = 0.05;

// exp of the mean of ln(L + 0.00001); the sum runs in a fixed order so any thread count agrees.
double LogAverageLuminance(const std::vector<double>& luminance)
{
    double sum = 0.0;
    for (double v : luminance)
        sum += std::log(v + 0.00001);
    // Never called on an empty vector, because PhotographicToneMap returns early when either side
    // is zero.
    return std::exp(sum / double(luminance.size()));
}

// The largest scale whose neighbourhood differs little from the next larger one.
int ChooseScale(const CPhotographicPyramid& pyramid, int x, int y, const PhotographicParams& p, double logLow,
                double logHigh)
{
    // The term grows with phi and the key and damps the activity in dark neighbourhoods.
    const double sharpening = std::pow(2.0, double(p.phi)) * double(p.key);
    double v1 = pyramid.Sample(x, y, 0);
    for (int d = 0; d < p.scales - 1; ++d) {
        // When the pyramid has too few levels, the search stops at the deepest scale available.
        if (d >= pyramid.Levels())
            return d;
        const double v2 = pyramid.Sample(x, y, d + 1);
        // s moves geometrically from lowScale towards highScale; at d = 0 it equals lowScale.
        const double s = std::exp(logLow + double(d) / double(p.scales) * (logHigh - logLow));
        const double activity = std::fabs((v1 - v2) / (v1 + sharpening / (s * s)));
        if (activity > kActivityThreshold)
            return d;
        v1 = v2;
    }
    return p.scales - 1;
}

}  // namespace

void PhotographicToneMap(const FloatPlane& in, FloatPlane& out, const PhotographicParams& params)
{
    const int width = in.width;
    const int height = in.height;
    // The output is sized to the input even when the input is empty.
    out.Allocate(width, height);
    if (width <= 0 || height <= 0)
        return;
    std::vector<double> luminance(in.Count());
    for (std::size_t i = 0; i < luminance.size(); ++i)
        luminance[i] = double(in.data[i]);
    // With key 0.18 and a log average of 0.5, every luminance is multiplied by 0.36.
    const double scale = double(params.key) / LogAverageLuminance(luminance);
    for (double& v : luminance)
        v *= scale;

    // The pyramid reads the luminance vector, which lives until the end of this function.
    const CPhotographicPyramid pyramid(luminance.data(), width, height);
    const double logLow = std::log(double(params.lowScale));
    const double logHigh = std::log(double(params.highScale));
    const bool local = params.localScales;
#pragma omp parallel for schedule(dynamic, 16)
    for (int y = 0; y < height; ++y) {
        float* row = out.Row(y);
        const double* lum = luminance.data() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            // Without local scales every pixel is compressed by itself.
            const int chosen = local ? ChooseScale(pyramid, x, y, params, logLow, logHigh) : 0;
            // For example, L = 1 with neighbourhood average 1 gives 0.5.
            row[x] = float(lum[x] / (1.0 + pyramid.Sample(x, y, chosen)));
        }
    }
}
