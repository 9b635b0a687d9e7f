/*
 * Removes noise from interleaved RGB in place, for 8-bit and 16-bit pictures alike, one channel at
 * a time. Each channel is moved onto the 8-bit scale and into a square-root domain. It is then
 * split by five à-trous levels (HatTransform, with the step doubling each level), and each level's
 * detail is soft-thresholded. The thresholded details plus the last smooth level are summed and
 * squared back. One float block serves all three channels: plane 0 holds the channel and later the
 * sum, and planes 1 and 2 take turns as each level's smooth output.
 */
#include "tonemap/engine/finishing/WaveletDenoise.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>


namespace {

constexpr int kLevels = 5;
// Each level's share of the threshold: the finest level (step 1) is cut hardest, the coarsest
// (step 16) least.
constexpr float kLevelWeights[kLevels] = {0.8002f, 0.2735f, 0.1202f, 0.0585f, 0.0291f};

// Mirrors an index about the first and last element until it lies inside the line.
int MirrorIndex(int i, int size)
{
    // Example: size 5, i = -2 gives 2 and i = 6 gives 2*5-2-6 = 2; the loop repeats for indexes
    // that land outside again.
    if (size <= 1)
        return 0;
    while (i < 0 || i >= size)
        i = i < 0 ? -i : 2 * size - 2 - i;
    return i;
}

float SoftThreshold(float d, float t)
{
    if (d < -t)
        return d + t;
    if (d > t)
        return d - t;
    return 0.0f;
}

// One smoothing level: in -> out, rows then columns, each pass scaled by 1/4.
void SmoothLevel(const float* in, float* out, int width, int height, int step)
{
#pragma omp parallel
    {
        // One buffer per thread, sized to the longer side, so the same one serves both the row
        // pass and the column pass.
        std::vector<float> line(std::size_t(std::max(width, height)));
#pragma omp for schedule(dynamic, 16)
        for (int y = 0; y < height; ++y) {
            const std::size_t start = std::size_t(y) * std::size_t(width);
            HatTransform(line.data(), in + start, 1, width, step);
            for (int x = 0; x < width; ++x)
                out[start + std::size_t(x)] = line[std::size_t(x)] * 0.25f;
        }
#pragma omp for schedule(dynamic, 16)
        // The column pass reads and writes out in place; this works because HatTransform fills the
        // whole line buffer before the column is written back.
        for (int x = 0; x < width; ++x) {
            HatTransform(line.data(), out + x, width, height, step);
            for (int y = 0; y < height; ++y)
                out[std::size_t(y) * std::size_t(width) + std::size_t(x)] = line[std::size_t(y)] * 0.25f;
        }
    }
}

// Both depths are denoised on the 8-bit scale, so one amount means the same on either.
template <typename T>
constexpr float kToByteScale = sizeof(T) == 1 ? 1.0f : 257.0f;

template <typename T>
T StoreDenoised(float v)
{
    constexpr float white = sizeof(T) == 1 ? 255.0f : 65535.0f;
    // The square is never negative, so only the top is clamped; the conversion truncates
    // fractions.
    return T(v >= white ? white : v);
}

template <typename T>
void DenoiseChannel(T* rgb, int channel, std::size_t count, int width, int height, float threshold, float* planes[3])
{
    float* accumulator = planes[0];
    // The 65536 factor keeps precision after the root: 8-bit 64 becomes sqrt(64*65536) = 2048, and
    // 16-bit 16448 (64*257) becomes the same.
    for (std::size_t i = 0; i < count; ++i)
        accumulator[i] = std::sqrt(float(rgb[3 * i + std::size_t(channel)]) / kToByteScale<T> * 65536.0f);
    float* in = accumulator;
    float* out = nullptr;
    for (int level = 0; level < kLevels; ++level) {
        out = planes[1 + level % 2];
        SmoothLevel(in, out, width, height, 1 << level);
        const float t = threshold * kLevelWeights[level];
        // At level 0, in is the accumulator itself, so its thresholded detail is already stored
        // there and must not be added twice.
        const bool addToAccumulator = level > 0;
#pragma omp parallel for schedule(static)
        for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(count); ++i) {
            // in now holds this level's thresholded detail, in - out, and out carries the smooth
            // part on to the next level.
            in[i] = SoftThreshold(in[i] - out[i], t);
            if (addToAccumulator)
                accumulator[i] += in[i];
        }
        in = out;
    }
#pragma omp parallel for schedule(static)
    for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(count); ++i) {
        // The summed details plus the last smooth level, squared back: 2048 gives 2048*2048/65536
        // = 64, times 257 on 16 bits.
        const float s = accumulator[i] + out[i];
        const float v = s * s / 65536.0f * kToByteScale<T>;
        rgb[3 * std::size_t(i) + std::size_t(channel)] = StoreDenoised<T>(v);
    }
}

}  // namespace

void HatTransform(float* out, const float* in, int stride, int size, int step)
{
    auto at = [in, stride](int k) { return in[std::ptrdiff_t(k) * stride]; };
    for (int i = 0; i < size; ++i)
        out[i] = 2.0f * at(i) + at(MirrorIndex(i - step, size)) + at(MirrorIndex(i + step, size));
}

namespace {

template <typename T>
int DenoisePicture(T* rgb, int width, int height, double amount)
{
    // The negated test also turns away a NaN amount.
    if (!(amount > 0.0) || !rgb || width <= 0 || height <= 0)
        return 0;
    const float scale = std::max(float(width) / 500.0f, 1.0f);
    // The threshold grows with width beyond 500 pixels and is truncated: width 2000 and amount 10
    // give scale 4 and threshold 40.
    const float threshold = float(int(scale * float(amount)));
    const std::size_t count = std::size_t(width) * std::size_t(height);
    std::unique_ptr<float[]> block(new (std::nothrow) float[3 * count]);
    if (!block)
        return 1;  // no working memory: the picture stays as it is
    float* planes[3] = {block.get(), block.get() + count, block.get() + 2 * count};
    for (int channel = 0; channel < 3; ++channel)
        DenoiseChannel(rgb, channel, count, width, height, threshold, planes);
    return 1;
}

}  // namespace

int WaveletDenoise(std::uint8_t* rgb, int width, int height, double amount)
{
    return DenoisePicture(rgb, width, height, amount);
}

int WaveletDenoise16(std::uint16_t* rgb, int width, int height, double amount)
{
    return DenoisePicture(rgb, width, height, amount);
}
