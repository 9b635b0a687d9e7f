#include "tonemap/engine/kernels/GradientAttenuation.h"

#include "platform/base/ProgressPulse.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstring>

#include "tonemap/engine/kernels/LargeAllocation.h"

namespace {

constexpr float kFlatGradient = 0.0001f;

// One horizontal [1 2 1] / 4 pass over a row of n values.
void Blur121Row(const float* src, float* dst, int n)
{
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

// One vertical [1 2 1] / 4 pass for a row: up or down is null at the top or bottom border,
// where the row counts itself in place of the missing one.
void Blur121Vertical(const float* up, const float* cur, const float* down, float* dst, int n)
{
    if (!up && !down) {
        std::memcpy(dst, cur, sizeof(float) * std::size_t(n));
        return;
    }
    if (!up || !down) {
        const float* next = up ? up : down;
#pragma omp simd
        for (int x = 0; x < n; ++x)
            dst[x] = (3.0f * cur[x] + next[x]) / 4.0f;
        return;
    }
#pragma omp simd
    for (int x = 0; x < n; ++x)
        dst[x] = (2.0f * cur[x] + up[x] + down[x]) / 4.0f;
}

// Row r of a plane of the given height blurred both ways, from its source rows: source(r)
// gives row r of the plane before blurring (any r inside it). The three horizontally blurred
// rows are formed in the caller's scratch (3 x n floats).
template <typename SourceRow>
void BlurredRow(int r, int height, int n, const SourceRow& source, float* scratch, float* dst)
{
    float* up = r > 0 ? scratch : nullptr;
    float* cur = scratch + n;
    float* down = r + 1 < height ? scratch + 2 * std::size_t(n) : nullptr;
    Blur121Row(source(r), cur, n);
    if (up)
        Blur121Row(source(r - 1), up, n);
    if (down)
        Blur121Row(source(r + 1), down, n);
    Blur121Vertical(up, cur, down, dst, n);
}

void CopyPlane(const FloatPlane& in, FloatPlane& out)
{
    AllocateLargePlane(out, in.width, in.height);
    if (in.Count() > 0)
        std::memcpy(out.data.get(), in.data.get(), in.Count() * sizeof(float));
}

// Attenuation factor of one gradient magnitude.
float AttenuationFactor(float gradient, float alpha, float beta)
{
    if (gradient <= kFlatGradient || !(alpha > 0.0f))
        return 1.0f;
    return (alpha / gradient) * std::pow(gradient / alpha, beta);
}

}  // namespace

void BlurPlane121(const FloatPlane& in, FloatPlane& out)
{
    const int width = in.width;
    const int height = in.height;
    FloatPlane horizontal;
    AllocateLargePlane(horizontal, width, height);
    if (horizontal.Count() == 0) {
        AllocateLargePlane(out, width, height);
        return;
    }
    ParallelForWithPulse(0, height, std::size_t(width), [&](int y) { Blur121Row(in.Row(y), horizontal.Row(y), width); });
    if (&out != &in)
        AllocateLargePlane(out, width, height);
    // Vertically, row by row so that each thread writes whole rows of out.
    ParallelForWithPulse(0, height, std::size_t(width), [&](int y) {
        Blur121Vertical(y > 0 ? horizontal.Row(y - 1) : nullptr, horizontal.Row(y),
                        y + 1 < height ? horizontal.Row(y + 1) : nullptr, out.Row(y), width);
    });
}

void HalvePlane(const FloatPlane& in, FloatPlane& out)
{
    AllocateLargePlane(out, in.width / 2, in.height / 2);
    ParallelForWithPulse(0, out.height, std::size_t(in.width) * 2, [&](int y) {
        const float* top = in.Row(2 * y);
        const float* bottom = in.Row(2 * y + 1);
        float* dst = out.Row(y);
        for (int x = 0; x < out.width; ++x)
            dst[x] = (top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1]) / 4.0f;
    });
}

void BlurAndHalvePlane(const FloatPlane& in, FloatPlane& out)
{
    AllocateLargePlane(out, in.width / 2, in.height / 2);
    const int width = in.width;
    auto source = [&in](int r) { return in.Row(r); };
    // Each output row blurs its two source rows where they are needed, so no blurred copy of
    // the whole plane is made.
    ForEachPulseBand(0, out.height, std::size_t(width) * 2, [&](int firstRow, int endRow) {
#pragma omp parallel
        {
            std::vector<float> scratch(std::size_t(width) * 5);
            float* top = scratch.data() + 3 * std::size_t(width);
            float* bottom = top + width;
#pragma omp for schedule(static)
            for (int y = firstRow; y < endRow; ++y) {
                BlurredRow(2 * y, in.height, width, source, scratch.data(), top);
                BlurredRow(2 * y + 1, in.height, width, source, scratch.data(), bottom);
                float* dst = out.Row(y);
                for (int x = 0; x < out.width; ++x)
                    dst[x] = (top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1]) / 4.0f;
            }
        }
    });
}

void BuildPlanePyramid(const FloatPlane& in, std::vector<FloatPlane>& levels, int count)
{
    levels.clear();
    levels.resize(std::size_t(std::max(count, 0)));
    if (count <= 0)
        return;
    CopyPlane(in, levels[0]);
    for (int k = 1; k < count; ++k)
        BlurAndHalvePlane(levels[std::size_t(k) - 1], levels[std::size_t(k)]);
}

float GradientMagnitude(const FloatPlane& level, FloatPlane& out, int k)
{
    const int width = level.width;
    const int height = level.height;
    AllocateLargePlane(out, width, height);
    if (out.Count() == 0)
        return 0.0f;
    const float spacing = std::ldexp(1.0f, k + 1);
    std::vector<double> rowSums(static_cast<std::size_t>(height));
    ParallelForWithPulse(0, height, std::size_t(width), [&](int y) {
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
    });
    double total = 0.0;
    for (const double s : rowSums)  // in row order: the same for any thread count
        total += s;
    return float(total / (double(width) * double(height)));
}

void UpsamplePlaneNearest(const FloatPlane& in, FloatPlane& out)
{
    if (in.Count() == 0)
        return;
    ParallelForWithPulse(0, out.height, std::size_t(out.width), [&](int y) {
        const float* src = in.Row(std::min(y / 2, in.height - 1));
        float* dst = out.Row(y);
        for (int x = 0; x < out.width; ++x)
            dst[x] = src[std::min(x / 2, in.width - 1)];
    });
}

void BuildAttenuationMap(FloatPlane& map, int width, int height, const std::vector<FloatPlane>& gradients,
                         const std::vector<float>& averages, float alphaFactor, float beta)
{
    const int count = int(std::min(gradients.size(), averages.size()));
    if (count == 0) {
        AllocateLargePlane(map, width, height);
        std::fill(map.data.get(), map.data.get() + map.Count(), 1.0f);
        return;
    }
    FloatPlane coarser;
    for (int k = count - 1; k >= 0; --k) {
        const FloatPlane& gradient = gradients[std::size_t(k)];
        const float alpha = alphaFactor * averages[std::size_t(k)];
        const bool coarsest = k == count - 1;
        FloatPlane current;
        AllocateLargePlane(current, gradient.width, gradient.height);
        const int w = current.width;
        // The coarser map brought up by nearest upsampling, one row at a time.
        std::vector<int> columns(static_cast<std::size_t>(w));
        for (int x = 0; x < w; ++x)
            columns[std::size_t(x)] = coarsest ? 0 : std::min(x / 2, coarser.width - 1);
        ForEachPulseBand(0, current.height, std::size_t(w), [&](int firstRow, int endRow) {
#pragma omp parallel
            {
                std::vector<float> scratch(std::size_t(w) * 4);
                float* upsampled = scratch.data() + 3 * std::size_t(w);  // consumed before the next is made
                auto source = [&](int r) {
                    const float* in = coarser.Row(std::min(r / 2, coarser.height - 1));
                    for (int x = 0; x < w; ++x)
                        upsampled[x] = in[columns[std::size_t(x)]];
                    return static_cast<const float*>(upsampled);
                };
#pragma omp for schedule(static)
                for (int y = firstRow; y < endRow; ++y) {
                    float* dst = current.Row(y);
                    if (!coarsest)
                        BlurredRow(y, current.height, w, source, scratch.data(), dst);
                    const float* g = gradient.Row(y);
                    for (int x = 0; x < w; ++x) {
                        const float factor = AttenuationFactor(g[x], alpha, beta);
                        dst[x] = coarsest ? factor : dst[x] * factor;
                    }
                }
            }
        });
        coarser = std::move(current);
    }
    map = std::move(coarser);
}

namespace {

constexpr int kDigitBits = 16;
constexpr std::size_t kDigitCount = std::size_t(1) << kDigitBits;
constexpr std::size_t kParallelCount = std::size_t(1) << 20;

// An unsigned key with the order of the floats: negative values have their bits reversed.
std::uint32_t OrderedKey(float v)
{
    const auto bits = std::bit_cast<std::uint32_t>(v);
    return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

float FromOrderedKey(std::uint32_t key)
{
    return std::bit_cast<float>((key & 0x80000000u) ? (key & 0x7FFFFFFFu) : ~key);
}

bool Counted(float v)
{
    return v != 0.0f && !std::isnan(v);
}

// Counts of one 16-bit digit of the keys of the counted values, over all rows; a value takes
// part when its upper digit is `upper` (or always, when the upper digit itself is counted).
// Per-thread counts are added up after: integer sums, so any thread count gives the same.
std::vector<std::uint32_t> DigitCounts(const FloatPlane& plane, bool lowerDigit, std::uint32_t upper)
{
    std::vector<std::uint32_t> counts(kDigitCount, 0);
    // Small planes (previews) are counted faster than a team of tables is cleared.
#pragma omp parallel if (plane.Count() >= kParallelCount)
    {
        std::vector<std::uint32_t> local(kDigitCount, 0);
#pragma omp for schedule(static)
        for (int y = 0; y < plane.height; ++y) {
            const float* row = plane.Row(y);
            for (int x = 0; x < plane.width; ++x) {
                if (!Counted(row[x]))
                    continue;
                const std::uint32_t key = OrderedKey(row[x]);
                if (!lowerDigit)
                    ++local[key >> kDigitBits];
                else if ((key >> kDigitBits) == upper)
                    ++local[key & (kDigitCount - 1)];
            }
        }
#pragma omp critical
        for (std::size_t i = 0; i < kDigitCount; ++i)
            counts[i] += local[i];
    }
    return counts;
}

// The digit holding the value of the given rank (0-based) among the counted ones; rank
// becomes the rank within that digit.
std::uint32_t DigitOfRank(const std::vector<std::uint32_t>& counts, std::size_t& rank)
{
    for (std::uint32_t digit = 0; digit < kDigitCount; ++digit) {
        if (rank < counts[digit])
            return digit;
        rank -= counts[digit];
    }
    return kDigitCount - 1;  // not reached: rank is below the total
}

// The value of the given rank in ascending order: two counting passes over the plane, one
// per 16-bit digit of the keys.
float ValueOfRank(const FloatPlane& plane, const std::vector<std::uint32_t>& upperCounts, std::size_t rank)
{
    const std::uint32_t upper = DigitOfRank(upperCounts, rank);
    const std::uint32_t lower = DigitOfRank(DigitCounts(plane, true, upper), rank);
    return FromOrderedKey((upper << kDigitBits) | lower);
}

}  // namespace

bool FindPercentiles(const FloatPlane& plane, float lowFraction, float& lowValue, float highFraction, float& highValue)
{
    const std::vector<std::uint32_t> upperCounts = DigitCounts(plane, false, 0);
    std::size_t count = 0;
    for (const std::uint32_t c : upperCounts)
        count += c;
    if (count == 0)
        return false;
    auto rankOf = [count](float fraction) {
        return std::size_t(std::clamp(double(count) * double(fraction), 0.0, double(count - 1)));
    };
    lowValue = ValueOfRank(plane, upperCounts, rankOf(lowFraction));
    highValue = ValueOfRank(plane, upperCounts, rankOf(highFraction));
    return true;
}
