/*
 * Multi-scale gradient attenuation on float planes. BuildPlanePyramid copies the input, then
 * repeatedly blurs it with [1 2 1] / 4 and halves it. GradientMagnitude computes central
 * differences on one level and returns their mean. BuildAttenuationMap goes from the coarsest
 * level to the finest, multiplying each level's own factors into the coarser map after upsampling
 * and blurring it, so the result is a product over all levels. FindPercentiles picks values at
 * given fractions of a plane's nonzero entries.
 */
#include "tonemap/engine/GradientAttenuation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Gradients at or below this count as flat and get factor 1, which also avoids dividing by zero.
constexpr float kFlatGradient = 0.0001f;

// One horizontal [1 2 1] / 4 pass over a row of n values.
void Blur121Row(const float* src, float* dst, int n)
{
    // A single value has no neighbours. The edges below count the missing neighbour as a copy of
    // the edge value, so the weights still sum to 4.
    if (n == 1) {
        dst[0] = src[0];
        return;
    }
    dst[0] = (3.0f * src[0] + src[1]) / 4.0f;
#pragma omp simd
    for (int i = 1; i < n - 1; ++i)
        dst[i] = (2.0f * src[i] + src[i - 1] + src[i + 1]) / 4.0f;
    dst[n - 1] = (3.0f * src[n - 1] + src[n - 2]) / 4.0f;
}

void CopyPlane(const FloatPlane& in, FloatPlane& out)
{
    out.Allocate(in.width, in.height);
    // The copy is skipped for an empty plane, which keeps an empty allocation.
    if (in.Count() > 0)
        std::memcpy(out.data.get(), in.data.get(), in.Count() * sizeof(float));
}

// Attenuation factor of one gradient magnitude.
float AttenuationFactor(float gradient, float alpha, float beta)
{
    if (gradient <= kFlatGradient || !(alpha > 0.0f))
        return 1.0f;
    // This equals alpha^(1-beta) * g^(beta-1); with beta below 1, gradients above alpha shrink and
    // smaller ones grow. Example: alpha 0.1, beta 0.8 and g 0.4 give 0.25 * 4^0.8, about 0.76.
    return (alpha / gradient) * std::pow(gradient / alpha, beta);
}

}  // namespace

void BlurPlane121(const FloatPlane& in, FloatPlane& out)
{
    const int width = in.width;
    const int height = in.height;
    FloatPlane horizontal;
    horizontal.Allocate(width, height);
    // An empty input still leaves out allocated at its size.
    if (horizontal.Count() == 0) {
        out.Allocate(width, height);
        return;
    }
#pragma omp parallel for schedule(static)
    for (int y = 0; y < height; ++y)
        Blur121Row(in.Row(y), horizontal.Row(y), width);
    // When blurring in place, as BuildAttenuationMap does, out already has the right size, and
    // from here on only horizontal is read.
    if (&out != &in)
        out.Allocate(width, height);
    // Vertically, row by row so that each thread writes whole rows of out.
#pragma omp parallel for schedule(static)
    for (int y = 0; y < height; ++y) {
        const float* cur = horizontal.Row(y);
        float* dst = out.Row(y);
        if (height == 1) {
            std::memcpy(dst, cur, sizeof(float) * std::size_t(width));
            continue;
        }
        if (y == 0 || y == height - 1) {
            // Edge rows use the same 3 : 1 weighting as the row edges in Blur121Row.
            const float* next = y == 0 ? horizontal.Row(1) : horizontal.Row(height - 2);
            for (int x = 0; x < width; ++x)
                dst[x] = (3.0f * cur[x] + next[x]) / 4.0f;
            continue;
        }
        const float* up = horizontal.Row(y - 1);
        const float* down = horizontal.Row(y + 1);
#pragma omp simd
        for (int x = 0; x < width; ++x)
            dst[x] = (2.0f * cur[x] + up[x] + down[x]) / 4.0f;
    }
}

void HalvePlane(const FloatPlane& in, FloatPlane& out)
{
    // An odd last row or column is dropped: a 5 x 3 plane halves to 2 x 1.
    out.Allocate(in.width / 2, in.height / 2);
#pragma omp parallel for schedule(static)
    for (int y = 0; y < out.height; ++y) {
        const float* top = in.Row(2 * y);
        const float* bottom = in.Row(2 * y + 1);
        float* dst = out.Row(y);
        for (int x = 0; x < out.width; ++x)
            dst[x] = (top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1]) / 4.0f;
    }
}

void BuildPlanePyramid(const FloatPlane& in, std::vector<FloatPlane>& levels, int count)
{
    levels.clear();
    levels.resize(std::size_t(std::max(count, 0)));
    if (count <= 0)
        return;
    CopyPlane(in, levels[0]);
    FloatPlane blurred;
    for (int k = 1; k < count; ++k) {
        BlurPlane121(levels[std::size_t(k) - 1], blurred);
        HalvePlane(blurred, levels[std::size_t(k)]);
    }
}

float GradientMagnitude(const FloatPlane& level, FloatPlane& out, int k)
{
    const int width = level.width;
    const int height = level.height;
    out.Allocate(width, height);
    if (out.Count() == 0)
        return 0.0f;
    // A central difference spans two samples, and a level-k sample covers 2^k input pixels, so the
    // spacing is 2^(k+1); at level 2 that is 8.
    const float spacing = std::ldexp(1.0f, k + 1);
    std::vector<double> rowSums(static_cast<std::size_t>(height));
#pragma omp parallel for schedule(static)
    for (int y = 0; y < height; ++y) {
        const float* cur = level.Row(y);
        const float* up = level.Row(y > 0 ? y - 1 : y);
        const float* down = level.Row(y + 1 < height ? y + 1 : y);
        float* dst = out.Row(y);
        double sum = 0.0;
        for (int x = 0; x < width; ++x) {
            const float left = cur[x > 0 ? x - 1 : x];
            const float right = cur[x + 1 < width ? x + 1 : x];
            const float gx = (right - left) / spacing;
            const float gy = (down[x] - up[x]) / spacing;
            dst[x] = std::sqrt(gx * gx + gy * gy);
            sum += dst[x];
        }
        rowSums[std::size_t(y)] = sum;
    }
    double total = 0.0;
    for (const double s : rowSums)  // in row order: the same for any thread count
        total += s;
    return float(total / (double(width) * double(height)));
}

void UpsamplePlaneNearest(const FloatPlane& in, FloatPlane& out)
{
    // An empty input leaves out unchanged. out must already have its target size, and indices are
    // clamped because it may be one pixel wider than twice the input: an out width of 5 from an
    // input width of 2 reads column min(2, 1) = 1.
    if (in.Count() == 0)
        return;
#pragma omp parallel for schedule(static)
    for (int y = 0; y < out.height; ++y) {
        const float* src = in.Row(std::min(y / 2, in.height - 1));
        float* dst = out.Row(y);
        for (int x = 0; x < out.width; ++x)
            dst[x] = src[std::min(x / 2, in.width - 1)];
    }
}

void BuildAttenuationMap(FloatPlane& map, int width, int height, const std::vector<FloatPlane>& gradients,
                         const std::vector<float>& averages, float alphaFactor, float beta)
{
    const int count = int(std::min(gradients.size(), averages.size()));
    // With no levels the map is all ones, so nothing is attenuated.
    if (count == 0) {
        map.Allocate(width, height);
        std::fill(map.data.get(), map.data.get() + map.Count(), 1.0f);
        return;
    }
    FloatPlane coarser;
    for (int k = count - 1; k >= 0; --k) {
        const FloatPlane& gradient = gradients[std::size_t(k)];
        FloatPlane current;
        current.Allocate(gradient.width, gradient.height);
        const bool coarsest = k == count - 1;
        // Finer levels start from the coarser map, upsampled by 2 and blurred in place, and then
        // multiply in their own factors.
        if (!coarsest) {
            UpsamplePlaneNearest(coarser, current);
            BlurPlane121(current, current);
        }
        // alpha is relative to each level's average: an alphaFactor of 0.1 with an average of 0.5
        // gives 0.05.
        const float alpha = alphaFactor * averages[std::size_t(k)];
#pragma omp parallel for schedule(static)
        for (int y = 0; y < current.height; ++y) {
            const float* g = gradient.Row(y);
            float* dst = current.Row(y);
            for (int x = 0; x < current.width; ++x) {
                const float factor = AttenuationFactor(g[x], alpha, beta);
                dst[x] = coarsest ? factor : dst[x] * factor;
            }
        }
        coarser = std::move(current);
    }
    // The map ends at the size of gradients[0]; width and height are used only when there are no
    // levels.
    map = std::move(coarser);
}

bool FindPercentiles(const FloatPlane& plane, float lowFraction, float& lowValue, float highFraction, float& highValue)
{
    std::vector<float> values;
    values.reserve(plane.Count());
    for (std::size_t i = 0; i < plane.Count(); ++i) {
        const float v = plane.data[i];
        // Zeros and NaNs are skipped. When nothing is left, the function returns false and the
        // outputs keep their values.
        if (v != 0.0f && !std::isnan(v))
            values.push_back(v);
    }
    if (values.empty())
        return false;
    auto valueAt = [&values](float fraction) {
        // The position is the fraction times the count, clamped to the last index. For example,
        // 1000 values at 0.99 select index 990 after a partial sort; the second call still works
        // on the reordered vector.
        const double at = std::clamp(double(values.size()) * double(fraction), 0.0, double(values.size() - 1));
        const auto position = std::size_t(at);
        std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(position), values.end());
        return values[position];
    };
    lowValue = valueAt(lowFraction);
    highValue = valueAt(highFraction);
    return true;
}
