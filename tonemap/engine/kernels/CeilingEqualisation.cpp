#include "tonemap/engine/kernels/CeilingEqualisation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "image/FloatPlane.h"

namespace {

constexpr int kBins = 127;

std::int64_t RoundHalfAway(double v)
{
    return std::int64_t(v < 0.0 ? v - 0.5 : v + 0.5);
}

// Integer counts: per-row histograms summed in any order give the same bins.
std::array<std::int64_t, kBins> CountBins(const FloatPlane& luminance, float low, float range)
{
    std::array<std::int64_t, kBins> bins{};
    const int width = luminance.width;
    const int height = luminance.height;
#pragma omp parallel
    {
        std::array<std::int64_t, kBins> own{};
#pragma omp for schedule(dynamic, 16) nowait
        for (int row = 0; row < height; ++row) {
            const float* y = luminance.Row(row);
            for (int x = 0; x < width; ++x) {
                const float position = (y[x] - low) / range * float(kBins);
                int bin = position > 0.0f ? int(std::min(position, float(kBins - 1))) : 0;
                ++own[std::size_t(bin)];
            }
        }
#pragma omp critical
        for (int i = 0; i < kBins; ++i)
            bins[std::size_t(i)] += own[std::size_t(i)];
    }
    return bins;
}

// Cuts every bin to a common ceiling until what is cut is at most 2.5 % of the pixels.
void ClipAtCeiling(std::array<std::int64_t, kBins>& bins, float binWidth)
{
    std::int64_t total = 0;
    for (std::int64_t b : bins)
        total += b;
    const std::int64_t threshold = RoundHalfAway(double(total) * 0.025);
    for (;;) {
        std::int64_t sum = 0;
        for (std::int64_t b : bins)
            sum += b;
        if (sum < threshold)
            return;
        // A ceiling at or above the whole sum cuts nothing (and may not fit in an integer:
        // radiance ranges reach the float limit).
        const double exactCeiling = double(binWidth) * double(sum);
        if (!(exactCeiling < double(sum)))
            return;
        const std::int64_t ceiling = RoundHalfAway(exactCeiling);
        std::int64_t trimmings = 0;
        for (std::int64_t& b : bins)
            if (b > ceiling) {
                trimmings += b - ceiling;
                b = ceiling;
            }
        // Each pass cuts whole counts, so the sum falls strictly until this holds.
        if (trimmings <= threshold)
            return;
    }
}

}  // namespace

CCeilingEqualisation::CCeilingEqualisation(const FloatPlane& luminance)
{
    const int width = luminance.width;
    const int height = luminance.height;
    float low = FLT_MAX, high = 0.0001f;
#pragma omp parallel for schedule(dynamic, 16) reduction(min : low) reduction(max : high)
    for (int row = 0; row < height; ++row) {
        const float* y = luminance.Row(row);
        for (int x = 0; x < width; ++x) {
            low = std::min(low, y[x]);
            high = std::max(high, y[x]);
        }
    }
    if (luminance.Count() == 0)
        low = 0.0f;
    // A flat picture gets a range one unit wide: every pixel falls into the first bin.
    if (high == low)
        high = low + 1.0f;
    m_low = low;
    m_range = high - low;

    std::array<std::int64_t, kBins> bins = CountBins(luminance, m_low, m_range);
    ClipAtCeiling(bins, m_range / float(kBins));
    std::array<std::int64_t, kBins + 1> below{};
    for (int k = 0; k < kBins; ++k)
        below[std::size_t(k) + 1] = below[std::size_t(k)] + bins[std::size_t(k)];
    const std::int64_t total = below[kBins];
    for (int k = 0; k <= kBins; ++k)
        // Everything cut (or no pixel at all): the map is the identity ramp.
        m_cumulative[std::size_t(k)] =
            total > 0 ? float(double(below[std::size_t(k)]) / double(total)) : float(k) / float(kBins);
}
