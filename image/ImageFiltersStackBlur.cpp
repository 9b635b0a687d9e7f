// The stack blur of CImageFilters: a triangle of weights r + 1 - |i| over i = -r..r, kept as
// running sums, scaled by a multiplier and a shift instead of a division by (r + 1)^2.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/ImageFilters.h"

namespace {

constexpr int kMaxRadius = 254;
// Columns blurred together in the column pass: one cache-friendly strip per task.
constexpr int kColumnStrip = 64;
// Below this many pixels a pass runs on the calling thread: starting threads would cost more.
constexpr std::size_t kParallelPixels = 1 << 16;

struct StackScale {
    std::uint64_t multiplier;
    int shift;
};

// The published multiplier and shift for a radius: the largest shift whose rounded-up
// multiplier 2^shift / (r + 1)^2 stays within 512.
StackScale StackScaleFor(int radius)
{
    const std::uint64_t divisor = std::uint64_t(radius + 1) * std::uint64_t(radius + 1);
    int shift = 0;
    while ((((std::uint64_t(1) << (shift + 1)) + divisor - 1) / divisor) <= 512)
        ++shift;
    return {((std::uint64_t(1) << shift) + divisor - 1) / divisor, shift};
}

// Blurs `lanes` lines held as source[k * lanes + lane] (n samples each) and writes sample k of
// lane l to destination[k * destinationStride + l].
void BlurLanes(const std::uint8_t* source, int n, int lanes, int radius, std::uint8_t* destination,
               std::size_t destinationStride)
{
    const StackScale scale = StackScaleFor(radius);
    auto sample = [&](int k) { return source + std::size_t(std::clamp(k, 0, n - 1)) * std::size_t(lanes); };
    std::vector<std::int64_t> sums(std::size_t(lanes) * 3);
    std::int64_t* sum = sums.data();
    std::int64_t* in = sum + lanes;    // samples k + 1 .. k + r + 1
    std::int64_t* out = in + lanes;    // samples k - r .. k
    for (int i = -radius; i <= radius; ++i) {
        const std::uint8_t* p = sample(i);
        const int weight = radius + 1 - (i < 0 ? -i : i);
        for (int l = 0; l < lanes; ++l) {
            sum[l] += std::int64_t(weight) * p[l];
            if (i <= 0)
                out[l] += p[l];
        }
    }
    for (int i = 1; i <= radius + 1; ++i) {
        const std::uint8_t* p = sample(i);
        for (int l = 0; l < lanes; ++l)
            in[l] += p[l];
    }
    for (int k = 0; k < n; ++k) {
        std::uint8_t* d = destination + std::size_t(k) * destinationStride;
        const std::uint8_t* next = sample(k + 1);
        const std::uint8_t* leaving = sample(k - radius);
        const std::uint8_t* entering = sample(k + radius + 2);
        for (int l = 0; l < lanes; ++l) {
            d[l] = std::uint8_t((std::uint64_t(sum[l]) * scale.multiplier) >> scale.shift);
            sum[l] += in[l] - out[l];
            out[l] += next[l] - leaving[l];
            in[l] += entering[l] - next[l];
        }
    }
}

void BlurRows(std::uint8_t* plane, int width, int height, int radius)
{
#pragma omp parallel if (std::size_t(width) * std::size_t(height) >= kParallelPixels)
    {
        std::vector<std::uint8_t> line(static_cast<std::size_t>(width));
#pragma omp for schedule(dynamic, 16)
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = plane + std::size_t(y) * width;
            std::copy(row, row + width, line.begin());
            BlurLanes(line.data(), width, 1, radius, row, 1);
        }
    }
}

void BlurColumns(std::uint8_t* plane, int width, int height, int radius)
{
    const int strips = (width + kColumnStrip - 1) / kColumnStrip;
#pragma omp parallel if (std::size_t(width) * std::size_t(height) >= kParallelPixels)
    {
        std::vector<std::uint8_t> strip(std::size_t(height) * kColumnStrip);
#pragma omp for schedule(dynamic, 1)
        for (int s = 0; s < strips; ++s) {
            const int x0 = s * kColumnStrip;
            const int lanes = std::min(kColumnStrip, width - x0);
            for (int y = 0; y < height; ++y) {
                const std::uint8_t* row = plane + std::size_t(y) * width + x0;
                std::copy(row, row + lanes, strip.begin() + std::ptrdiff_t(y) * lanes);
            }
            BlurLanes(strip.data(), height, lanes, radius, plane + x0, std::size_t(width));
        }
    }
}

}  // namespace

void CImageFilters::StackBlur(std::uint8_t* plane, int width, int height, int radiusX, int radiusY)
{
    if (!plane || width < 1 || height < 1)
        return;
    radiusX = std::min(radiusX, kMaxRadius);
    radiusY = std::min(radiusY, kMaxRadius);
    if (radiusX > 0)
        BlurRows(plane, width, height, radiusX);
    if (radiusY > 0)
        BlurColumns(plane, width, height, radiusY);
}
