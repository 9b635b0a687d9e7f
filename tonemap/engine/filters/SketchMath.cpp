/*
 * Gathers numeric helpers for the drawing filters: percentiles of per-pixel ratios taken from a
 * histogram, row stores that clamp sums to bytes, and HSL conversion on a 0..255 scale. The two
 * percentile functions share CountRatios and FirstBinAbove. CountRatios fills fixed-width bins
 * using per-thread arrays that are merged under a critical section. FirstBinAbove walks the
 * cumulative counts.
 */
#include "tonemap/engine/filters/SketchMath.h"

#include <algorithm>
#include <array>

namespace {

// Below this many pixels the ratios are counted on the calling thread.
constexpr std::size_t kParallelPixels = 1 << 16;

// Counts the ratios data / ref (over ref != 0) that `take` accepts into bins of width
// 1 / scale; returns how many were counted. Integer counts: the same for any thread count.
template <std::size_t N, typename Take>
std::uint64_t CountRatios(const std::uint8_t* data, const std::uint8_t* ref, std::size_t count, double scale,
                          Take take, std::array<std::uint64_t, N>& bins)
{
    std::uint64_t counted = 0;
#pragma omp parallel if (count >= kParallelPixels)
    {
        // Each thread counts into its own bins and merges them only once, at the end.
        std::array<std::uint64_t, N> local{};
        std::uint64_t localCount = 0;
#pragma omp for schedule(static)
        for (std::size_t i = 0; i < count; ++i) {
            // Pixels with a zero reference are left out of both the bins and the count.
            if (ref[i] == 0)
                continue;
            const double r = double(data[i]) / double(ref[i]);
            if (take(r)) {
                // The bin is floor(scale * r). Each caller's filter keeps it below N: r < 2 at
                // scale 1000 against 2000 bins, and r < 1 at scale 100 against 100 bins.
                ++local[std::size_t(scale * r)];
                ++localCount;
            }
        }
#pragma omp critical
        {
            for (std::size_t j = 0; j < N; ++j)
                bins[j] += local[j];
            counted += localCount;
        }
    }
    return counted;
}

// First bin whose running share of total exceeds fraction, or -1.
template <std::size_t N>
int FirstBinAbove(const std::array<std::uint64_t, N>& bins, std::uint64_t total, double fraction)
{
    std::uint64_t running = 0;
    for (std::size_t j = 0; j < N; ++j) {
        running += bins[j];
        // The comparison is strict, so a fraction of 1 or more never matches and -1 results. For
        // example, bins {3, 5, 2} with fraction 0.5 give running shares 0.3 and then 0.8, so j =
        // 1.
        if (double(running) / double(total) > fraction)
            return int(j);
    }
    return -1;
}

}  // namespace

int SketchScale(int width)
{
    // For example, a width of 1100 gives 2, and 500 gives 1.
    return std::max(1, width / 550);
}

double RatioPercentile1000(const std::uint8_t* data, const std::uint8_t* ref, std::size_t count, double fraction,
                           bool below, double x)
{
    // The 2000 bins of 0.001 cover ratios 0 to 1.999.
    std::array<std::uint64_t, 2000> bins{};
    // Ratios of 2 and more have no bin on either side.
    const std::uint64_t counted =
        CountRatios(data, ref, count, 1000.0, [below, x](double r) { return (below ? r < x : r >= x) && r < 2.0; },
                    bins);
    // Returning early here also keeps FirstBinAbove from dividing by a zero total.
    if (fraction == 0.0 || counted == 0)
        return below ? 1.0 : 0.0;
    const int j = FirstBinAbove(bins, counted, fraction);
    if (j < 0)
        return below ? 0.0 : 1.0;
    const double q = j / 1000.0;
    // For example, x = 1 and q = 0.85 below give 0.15.
    return below ? x - q : q - x;
}

double RatioPercentile100(const std::uint8_t* data, const std::uint8_t* ref, std::size_t count, double fraction)
{
    std::array<std::uint64_t, 100> bins{};
    const std::uint64_t counted = CountRatios(data, ref, count, 100.0, [](double r) { return r < 1.0; }, bins);
    if (fraction == 0.0 || counted == 0)
        return 1.0;
    const int j = FirstBinAbove(bins, counted, fraction);
    // For example, j = 90 gives 0.1.
    return j < 0 ? 0.0 : 1.0 - j / 100.0;
}

void AddClampRow(const double* a, const double* b, std::uint8_t* out, int step, int count)
{
    for (int k = 0; k < count; ++k)
        out[std::size_t(k) * step] = std::uint8_t(TruncToByte(a[k] + b[k]));
}

void AddClampLightness(const double* a, const double* b, std::uint8_t* out, int step, int channels, int count)
{
    if (channels < 3) {
        for (int k = 0; k < count; ++k) {
            const std::size_t at = std::size_t(k) * channels;
            // With fewer than three channels, only the first value of each pixel is used.
            out[std::size_t(k) * step] = std::uint8_t(TruncToByte(a[at] + b[at]));
        }
        return;
    }
    for (int k = 0; k < count; ++k) {
        const std::size_t at = std::size_t(k) * channels;
        const int r = TruncToByte(a[at] + b[at]);
        const int g = TruncToByte(a[at + 1] + b[at + 1]);
        const int bl = TruncToByte(a[at + 2] + b[at + 2]);
        // Each channel is clamped before the lightness is taken, so the lightness stays in 0..255.
        out[std::size_t(k) * step] = std::uint8_t(RgbLightness(r, g, bl));
    }
}

void RgbToHsl255(int& r, int& g, int& b)
{
    const int top = std::max({r, g, b});
    const int bottom = std::min({r, g, b});
    const double lightness = (top + bottom) / 2.0;
    double hue = 0.0, saturation = 0.0;
    if (top != bottom) {
        const double delta = top - bottom;
        // Saturation is scaled to 255. For pure red (255, 0, 0), lightness is 127.5, which takes
        // the first branch and gives 255 * 255 / 255 = 255.
        saturation = lightness < 128.0 ? delta * 255.0 / (top + bottom) : delta * 255.0 / (511 - top - bottom);
        double sector;
        if (r == top)
            sector = (g - b) / delta;
        else if (g == top)
            sector = 2.0 + (b - r) / delta;
        else
            sector = 4.0 + (r - g) / delta;
        // Each of the six hue sectors spans 42.5 of the 0..255 scale.
        hue = 42.5 * sector;
        if (hue < 0.0)
            hue += 255.0;
        if (hue > 255.0)
            hue -= 255.0;
    }
    r = int(hue + 0.5);
    g = int(saturation + 0.5);
    b = int(lightness + 0.5);
}

int HslHueValue255(double p, double q, double h)
{
    // A single wrap is enough for the hue ± 85 that HslToRgb255 passes in.
    if (h < 0.0)
        h += 255.0;
    if (h > 255.0)
        h -= 255.0;
    double v;
    // The channel rises from p to q, holds at q, falls back to p and then stays at p.
    if (h < 42.5)
        v = p + (q - p) * h / 42.5;
    else if (h < 127.5)
        v = q;
    else if (h < 170.0)
        v = p + (q - p) * (170.0 - h) / 42.5;
    else
        v = p;
    return TruncToByte(255.0 * v + 0.5);
}

void HslToRgb255(int& h, int& s, int& l)
{
    if (s == 0) {
        // Zero saturation is grey: all three outputs equal the lightness.
        h = s = l;
        return;
    }
    const double hue = h, saturation = s, lightness = l;
    // q and p are fractions of 1; 65025 is 255 squared.
    const double q = lightness < 128.0 ? lightness * (255.0 + saturation) / 65025.0
                                       : (lightness + saturation - lightness * saturation / 255.0) / 255.0;
    const double p = lightness / 127.5 - q;
    // The three channels sample the hue 85 apart, a third of the scale.
    h = HslHueValue255(p, q, hue + 85.0);
    s = HslHueValue255(p, q, hue);
    l = HslHueValue255(p, q, hue - 85.0);
}

void CopyRowClamped(const std::uint8_t* rgb, double* line, int x, int firstRow, int width, int height)
{
    // An x past the right edge repeats the last column.
    const std::size_t column = std::size_t(std::min(x, width - 1));
    const std::size_t rowBytes = std::size_t(width) * 3;
    const std::uint8_t* pixel = rgb + std::size_t(firstRow) * rowBytes + column * 3;
    // The pointer steps one picture row per output triple, walking down the column.
    for (int y = firstRow; y < height; ++y, pixel += rowBytes, line += 3) {
        line[0] = pixel[0];
        line[1] = pixel[1];
        line[2] = pixel[2];
    }
}
