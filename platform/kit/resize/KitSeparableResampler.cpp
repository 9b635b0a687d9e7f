/*
 * Resamples 8-bit and 16-bit interleaved pixels in two fixed-point passes. Precision chooses the
 * sum type and the shifts for each pixel type. The vertical pass weights source rows into an
 * intermediate row of sums, and the horizontal pass weights that row again, then rounds, shifts
 * and clamps into the output row. Resample gives each worker thread its own intermediate row and
 * splits output rows among the threads with OpenMP. ResampleAnyChannels turns the runtime channel
 * count into a template argument. The weight tables are built by the caller and only read here.
 */
#include "platform/kit/resize/KitSeparableResampler.h"

#include <algorithm>
#include <new>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "platform/base/Parallel.h"
#include "platform/kit/KitParallel.h"

namespace {

// 8-bit: the intermediate keeps 7 fraction bits so everything fits 32-bit sums.
// 16-bit: 64-bit sums keep the full intermediate.
template <typename T>
struct Precision;

// The vertical pass drops kKitWeightBits - 7 bits, so the intermediate keeps 7 fraction bits. The
// horizontal shift then removes those 7 plus the horizontal weight's bits, 2 * kKitWeightBits in
// all.
template <>
struct Precision<std::uint8_t> {
    using Sum = std::int32_t;
    static constexpr int kVerticalShift = kKitWeightBits - 7;
    static constexpr int kHorizontalShift = kKitWeightBits + 7;
    static constexpr Sum kMax = 255;
};

// With no vertical shift, the 64-bit sum holds the full product of both weights. The horizontal
// shift of 2 * kKitWeightBits removes it in one step.
template <>
struct Precision<std::uint16_t> {
    using Sum = std::int64_t;
    static constexpr int kVerticalShift = 0;
    static constexpr int kHorizontalShift = 2 * kKitWeightBits;
    static constexpr Sum kMax = 65535;
};

template <typename Sum>
constexpr Sum RoundShift(Sum value, int shift)
{
    // Adds half a unit of the last kept bit before shifting, so halves round upward. For example,
    // value 5 with shift 1 gives (5 + 1) >> 1 = 3. A shift of 0 returns value unchanged, since 1
    // << -1 would be undefined.
    return shift == 0 ? value : (value + (Sum(1) << (shift - 1))) >> shift;
}

template <typename T>
void VerticalPass(const T* src, std::size_t srcStride, std::size_t values, const int start, const std::int32_t* weights,
                  int taps, typename Precision<T>::Sum* row)
{
    using P = Precision<T>;
    using Sum = typename P::Sum;
    // Zero weights (edges, padding) are skipped; the first tap that counts starts the sums.
    bool started = false;
    // Tap k reads source row start + k; this output row's weights are the taps values that follow
    // the pointer.
    for (int k = 0; k < taps; ++k) {
        const Sum w = weights[k];
        if (w == 0)
            continue;
        const T* in = src + std::size_t(start + k) * srcStride;
        // The first nonzero tap assigns instead of adding, so row does not need clearing
        // beforehand.
        if (!started)
            for (std::size_t i = 0; i < values; ++i)
                row[i] = Sum(in[i]) * w;
        else
            for (std::size_t i = 0; i < values; ++i)
                row[i] += Sum(in[i]) * w;
        started = true;
    }
    // When every weight is zero the row is cleared, so the horizontal pass does not read sums left
    // from an earlier row.
    if (!started)
        std::fill(row, row + values, Sum(0));
    if constexpr (P::kVerticalShift != 0)
        for (std::size_t i = 0; i < values; ++i)
            row[i] = RoundShift(row[i], P::kVerticalShift);
}

template <typename T, int Channels>
void HorizontalPass(const typename Precision<T>::Sum* row, const KitResampleWeights& weights, int dstWidth, T* out)
{
    using P = Precision<T>;
    // Each output column uses the same tap count. Its weights begin at x * taps, and its first
    // source pixel is start[x], Channels values wide.
    const int taps = weights.taps;
    for (int x = 0; x < dstWidth; ++x) {
        const typename P::Sum* in = row + std::size_t(weights.start[std::size_t(x)]) * Channels;
        const std::int32_t* w = &weights.weights[std::size_t(x) * std::size_t(taps)];
        typename P::Sum sum[Channels] = {};
        for (int k = 0; k < taps; ++k, in += Channels)
            for (int c = 0; c < Channels; ++c)
                sum[c] += in[c] * typename P::Sum(w[k]);
        for (int c = 0; c < Channels; ++c)
            out[c] = T(std::clamp<typename P::Sum>(RoundShift(sum[c], P::kHorizontalShift), 0, P::kMax));
        out += Channels;
    }
}

template <typename T, int Channels>
bool Resample(const T* src, int srcWidth, std::size_t srcStride, T* dst, int dstWidth, int dstHeight,
              std::size_t dstStride, const KitResampleWeights& horizontal, const KitResampleWeights& vertical)
{
    using Sum = typename Precision<T>::Sum;
    // The intermediate row spans the whole source width, because the horizontal start offsets can
    // point anywhere in it.
    const std::size_t rowValues = std::size_t(srcWidth) * Channels;
    const int threads = std::max(1, GetWorkerThreadCount());
    // One intermediate row per worker thread, at least one. Work is shared only when
    // KitWorthParallel accepts the estimate: output rows times (source row values plus output row
    // values) times vertical taps.
    std::vector<Sum> rows;
    try {
        // If allocation fails the function returns false without setting an error code.
        rows.resize(rowValues * std::size_t(threads));
    } catch (const std::bad_alloc&) {
        return false;
    }
#pragma omp parallel for schedule(static) num_threads(threads) \
    if (KitWorthParallel(std::size_t(dstHeight) * (rowValues + std::size_t(dstWidth) * Channels) * std::size_t(vertical.taps)))
    for (int y = 0; y < dstHeight; ++y) {
#ifdef _OPENMP
        // Each thread writes only its own slice. The thread number stays below threads because
        // num_threads caps the team. Without OpenMP the loop runs serially, so a single row is
        // enough.
        Sum* row = rows.data() + rowValues * std::size_t(omp_get_thread_num());
#else
        Sum* row = rows.data();
#endif
        VerticalPass<T>(src, srcStride, rowValues, vertical.start[std::size_t(y)],
                        &vertical.weights[std::size_t(y) * std::size_t(vertical.taps)], vertical.taps, row);
        HorizontalPass<T, Channels>(row, horizontal, dstWidth, dst + std::size_t(y) * dstStride);
    }
    return true;
}

template <typename T>
bool ResampleAnyChannels(const T* src, int srcWidth, std::size_t srcStride, T* dst, int dstWidth, int dstHeight,
                         std::size_t dstStride, int channels, const KitResampleWeights& horizontal,
                         const KitResampleWeights& vertical)
{
    // Channel counts other than 1..4 return false.
    switch (channels) {
    case 1:
        return Resample<T, 1>(src, srcWidth, srcStride, dst, dstWidth, dstHeight, dstStride, horizontal, vertical);
    case 2:
        return Resample<T, 2>(src, srcWidth, srcStride, dst, dstWidth, dstHeight, dstStride, horizontal, vertical);
    case 3:
        return Resample<T, 3>(src, srcWidth, srcStride, dst, dstWidth, dstHeight, dstStride, horizontal, vertical);
    case 4:
        return Resample<T, 4>(src, srcWidth, srcStride, dst, dstWidth, dstHeight, dstStride, horizontal, vertical);
    default:
        return false;
    }
}

}  // namespace

// The source height is not needed, since vertical.start already fixes which source rows are read.
bool KitResampleSeparable(const std::uint8_t* src, int srcWidth, int, std::size_t srcStride, std::uint8_t* dst,
                          int dstWidth, int dstHeight, std::size_t dstStride, int channels,
                          const KitResampleWeights& horizontal, const KitResampleWeights& vertical)
{
    return ResampleAnyChannels(src, srcWidth, srcStride, dst, dstWidth, dstHeight, dstStride, channels, horizontal,
                               vertical);
}

bool KitResampleSeparable(const std::uint16_t* src, int srcWidth, int, std::size_t srcStride, std::uint16_t* dst,
                          int dstWidth, int dstHeight, std::size_t dstStride, int channels,
                          const KitResampleWeights& horizontal, const KitResampleWeights& vertical)
{
    return ResampleAnyChannels(src, srcWidth, srcStride, dst, dstWidth, dstHeight, dstStride, channels, horizontal,
                               vertical);
}
