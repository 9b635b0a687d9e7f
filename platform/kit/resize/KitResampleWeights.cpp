/*
 * Builds the per-axis fixed-point weight tables used by the separable resizers. Each public
 * builder chooses a range of source indices for every output position and a weight function for
 * it. WeightTableBuilder folds out-of-range indices onto the edge pixel, adds the real weights
 * into a window of taps slots, and quantises them so each row sums to 1 << kKitWeightBits. Because
 * weights are divided by their sum, a kernel need not integrate to one; Mitchell, for example, is
 * 8/9 at its centre.
 */
#include "platform/kit/resize/KitResampleWeights.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Half-width in source pixels beyond which the kernel is zero; the cubic and Mitchell kernels take
// the default of 2.
double Support(KitResampleKernel kernel)
{
    switch (kernel) {
    case KitResampleKernel::Triangle:
        return 1.0;
    case KitResampleKernel::Lanczos3:
        return 3.0;
    default:
        return 2.0;
    }
}

// Keys cubic: 1 at 0 and 0 at distances 1 and 2; with a negative a it dips below zero between 1
// and 2 (a = -0.5 gives -0.0625 at 1.5).
double Cubic(double x, double a)
{
    x = std::fabs(x);
    if (x <= 1.0)
        return ((a + 2.0) * x - (a + 3.0)) * x * x + 1.0;
    if (x < 2.0)
        return ((a * x - 5.0 * a) * x + 8.0 * a) * x - 4.0 * a;
    return 0.0;
}

double MitchellNetravali(double x, double b, double c)
{
    x = std::fabs(x);
    if (x < 1.0)
        return ((12.0 - 9.0 * b - 6.0 * c) * x * x * x + (-18.0 + 12.0 * b + 6.0 * c) * x * x + (6.0 - 2.0 * b)) / 6.0;
    if (x < 2.0)
        return ((-b - 6.0 * c) * x * x * x + (6.0 * b + 30.0 * c) * x * x + (-12.0 * b - 48.0 * c) * x +
                (8.0 * b + 24.0 * c)) / 6.0;
    return 0.0;
}

double Sinc(double x)
{
    if (x == 0.0)
        return 1.0;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

double Evaluate(KitResampleKernel kernel, double x)
{
    switch (kernel) {
    case KitResampleKernel::Triangle:
        return std::max(0.0, 1.0 - std::fabs(x));
    case KitResampleKernel::CubicSharp:
        return Cubic(x, -1.0);
    case KitResampleKernel::CatmullRom:
        return Cubic(x, -0.5);
    case KitResampleKernel::Mitchell:
        return MitchellNetravali(x, 1.0 / 3.0, 1.0 / 3.0);
    case KitResampleKernel::Lanczos3:
        return std::fabs(x) < 3.0 ? Sinc(x) * Sinc(x / 3.0) : 0.0;
    }
    return 0.0;
}

// Collects real-valued weights per output position, then quantises them.
class WeightTableBuilder {
public:
    WeightTableBuilder(int srcSize, int dstSize, int maxTaps) : m_srcSize(srcSize)
    {
        // Taps are clamped to 1..srcSize, so a window of taps source pixels always fits inside the
        // source.
        m_table.taps = std::max(1, std::min(maxTaps, srcSize));
        m_table.start.resize(std::size_t(dstSize));
        m_table.weights.assign(std::size_t(dstSize) * std::size_t(m_table.taps), 0);
        m_row.resize(std::size_t(m_table.taps));
    }

    // Weights for source indices first..last (unclamped, last - first < taps after folding).
    template <typename WeightOf>
    void SetPosition(int position, std::int64_t first, std::int64_t last, WeightOf weightOf)
    {
        const int lo = int(std::clamp<std::int64_t>(first, 0, m_srcSize - 1));
        const int hi = int(std::clamp<std::int64_t>(last, 0, m_srcSize - 1));
        // start keeps the window inside the source, and indices fold onto it by clamping. With
        // srcSize 10, taps 4, first -1 and last 2, the window is 0..3 and slot 0 receives w(-1) +
        // w(0).
        int start = std::min(lo, m_srcSize - m_table.taps);
        if (hi - start >= m_table.taps)
            start = hi - m_table.taps + 1;  // cannot happen with a correct tap count; stay in bounds
        std::fill(m_row.begin(), m_row.end(), 0.0);
        double sum = 0.0;
        for (std::int64_t j = first; j <= last; ++j) {
            const double w = weightOf(j);
            const int index = int(std::clamp<std::int64_t>(j, 0, m_srcSize - 1)) - start;
            // Weights that still fall outside the window are dropped and left out of the sum.
            if (index >= 0 && index < m_table.taps) {
                m_row[std::size_t(index)] += w;
                sum += w;
            }
        }
        Quantise(position, start, sum);
    }

    KitResampleWeights Take() { return std::move(m_table); }

private:
    void Quantise(int position, int start, double sum)
    {
        m_table.start[std::size_t(position)] = start;
        std::int32_t* out = &m_table.weights[std::size_t(position) * std::size_t(m_table.taps)];
        const double one = double(1 << kKitWeightBits);
        if (sum == 0.0) {  // degenerate footprint: take the nearest pixel
            out[0] = 1 << kKitWeightBits;
            return;
        }
        std::int32_t total = 0;
        int largest = 0;
        for (int k = 0; k < m_table.taps; ++k) {
            // Each weight is scaled to 16384ths and rounded, and the leftover goes to the first
            // largest weight so the row sums to exactly 16384. Example: three weights of 1/3 each
            // round to 5461, a total of 16383, so the first becomes 5462.
            out[k] = std::int32_t(std::lround(m_row[std::size_t(k)] / sum * one));
            total += out[k];
            if (out[k] > out[largest])
                largest = k;
        }
        out[largest] += (1 << kKitWeightBits) - total;
    }

    int m_srcSize;
    KitResampleWeights m_table;
    std::vector<double> m_row;
};

}  // namespace

KitResampleWeights KitBuildKernelWeights(int srcSize, int dstSize, KitResampleKernel kernel, bool widen)
{
    const double scale = double(srcSize) / double(dstSize);
    // Only a widened shrink stretches the kernel. A 3:1 shrink with Catmull-Rom reaches 6 source
    // pixels on each side and needs ceil(12) + 1 = 13 taps.
    const double stretch = widen && scale > 1.0 ? scale : 1.0;
    const double reach = Support(kernel) * stretch;
    WeightTableBuilder builder(srcSize, dstSize, int(std::ceil(2.0 * reach)) + 1);
    for (int i = 0; i < dstSize; ++i) {
        const double centre = (i + 0.5) * scale - 0.5;
        // first and last are the integers strictly inside centre ± reach, where the kernel can be
        // non-zero. Example: bilinear 4 to 8 puts output 0's centre at -0.25, covering indices -1
        // and 0 with weights 0.25 and 0.75; -1 folds onto 0, so pixel 0 gets all 16384.
        const auto first = std::int64_t(std::floor(centre - reach)) + 1;
        const auto last = std::int64_t(std::ceil(centre + reach)) - 1;
        builder.SetPosition(i, std::min(first, last), last,
                            [&](std::int64_t j) { return Evaluate(kernel, (double(j) - centre) / stretch); });
    }
    return builder.Take();
}

KitResampleWeights KitBuildBoxWeights(int srcSize, int dstSize)
{
    // ceil(src / dst) + 1 taps cover the widest box bounded by floor.
    const int maxTaps = (srcSize + dstSize - 1) / dstSize + 1;
    WeightTableBuilder builder(srcSize, dstSize, maxTaps);
    for (int i = 0; i < dstSize; ++i) {
        const std::int64_t first = std::int64_t(i) * srcSize / dstSize;
        std::int64_t end = std::int64_t(i + 1) * srcSize / dstSize;
        // When enlarging, a box can be empty and then takes the single pixel at first. Example: 10
        // to 4 gives boxes 0..1, 2..4, 5..6 and 7..9.
        if (end <= first)
            end = first + 1;
        builder.SetPosition(i, first, end - 1, [](std::int64_t) { return 1.0; });
    }
    return builder.Take();
}

KitResampleWeights KitBuildAreaWeights(int srcSize, int dstSize)
{
    const double scale = double(srcSize) / double(dstSize);
    WeightTableBuilder builder(srcSize, dstSize, int(std::ceil(scale)) + 2);
    for (int i = 0; i < dstSize; ++i) {
        const double from = i * scale;
        const double to = (i + 1) * scale;
        const auto first = std::int64_t(std::floor(from));
        const auto last = std::max(first, std::int64_t(std::ceil(to)) - 1);
        builder.SetPosition(i, first, last, [&](std::int64_t j) {
            // The weight is the overlap of pixel [j, j + 1) with [from, to). Example: 3 to 2 puts
            // output 0 over [0, 1.5), so weights 1 and 0.5 quantise to 10923 and 5461.
            return std::max(0.0, std::min(to, double(j + 1)) - std::max(from, double(j)));
        });
    }
    return builder.Take();
}
