// The recursive Gaussian blurs of CImageFilters: rows first, stored, then columns.

// The filter's vector helpers are inlined here, so their calling convention never matters.
#pragma GCC diagnostic ignored "-Wpsabi"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "image/ImageFilters.h"
#include "image/PixelStore.h"
#include "image/RecursiveGaussian.h"
#include "platform/base/ProgressPulse.h"

// No per-ISA clones of the group filter: an AVX2 clone calling helpers built for the base
// ISA passes 32-byte vectors with a different calling convention, and whenever the compiler
// does not inline every helper (at -O1, under the sanitizers) the blur comes out wrong.
#define KERNEL_TARGET_CLONES

namespace {

// Lines filtered together: a row group for the row pass, a strip of columns for the column pass.
constexpr int kRowLanes = 16;
constexpr int kColumnLanes = 32;
// Below this many samples a pass runs on the calling thread: starting threads would cost more.
constexpr std::size_t kParallelSamples = 1 << 16;

using recursive_gaussian_detail::Vec4;

// Four values of a sample type as one vector.
template <typename T>
struct FourOf;
template <>
struct FourOf<std::uint8_t> {
    typedef std::uint8_t type __attribute__((vector_size(4)));
};
template <>
struct FourOf<std::uint16_t> {
    typedef std::uint16_t type __attribute__((vector_size(8)));
};
template <>
struct FourOf<int> {
    typedef int type __attribute__((vector_size(16)));
};
template <>
struct FourOf<float> {
    typedef float type __attribute__((vector_size(16)));
};
template <typename T>
using Four = typename FourOf<T>::type;

// Four consecutive samples as doubles.
template <typename T>
Vec4 LoadFour(const T* source)
{
    Four<T> v;
    __builtin_memcpy(&v, source, sizeof v);
    return __builtin_convertvector(v, Vec4);
}

// Stores four filtered values rounded to the nearest integer and saturated (NaN gives 0), as
// PixelStore::Round does one at a time.
template <typename T>
void StoreRounded(T* out, Vec4 v)
{
    if constexpr (std::is_floating_point_v<T>) {
        const Four<T> stored = __builtin_convertvector(v, Four<T>);
        __builtin_memcpy(out, &stored, sizeof stored);
    } else {
        constexpr double kTop = double(std::numeric_limits<T>::max());
        const Vec4 zero = {0.0, 0.0, 0.0, 0.0};
        const Vec4 top = {kTop, kTop, kTop, kTop};
        v += 0.5;
        v = v >= 1.0 ? v : zero;
        v = v >= kTop ? top : v;
        // Truncation towards zero, then an exact narrowing of values already in range.
        const Four<T> stored = __builtin_convertvector(__builtin_convertvector(v, Four<int>), Four<T>);
        __builtin_memcpy(out, &stored, sizeof stored);
    }
}

// Filters one group of lines, reading and storing as the filter goes. `contiguous` says
// that lane l's samples sit at lanes[0] + l, so they move as blocks. Every version runs the
// same element-wise IEEE arithmetic.
template <int Lanes, typename T>
KERNEL_TARGET_CLONES void FilterGroup(const CRecursiveGaussian& gauss,
                                                                    T* const* lanes, int count, bool contiguous,
                                                                    int n, std::size_t stride, double* buffer)
{
    if (contiguous) {
        T* const base = lanes[0];
        auto load = [=](int k, double* row) {
            const T* source = base + std::size_t(k) * stride;
            for (int l = 0; l < Lanes; l += 4) {
                const Vec4 v = LoadFour(source + l);
                __builtin_memcpy(row + l, &v, sizeof v);
            }
        };
        auto store = [=](int k, const double* row) {
            T* out = base + std::size_t(k) * stride;
            for (int l = 0; l < Lanes; l += 4) {
                Vec4 v;
                __builtin_memcpy(&v, row + l, sizeof v);
                StoreRounded(out + l, v);
            }
        };
        gauss.template FilterLanes<Lanes>(buffer, n, load, store);
        return;
    }
    auto load = [=](int k, double* row) {
        const std::size_t at = std::size_t(k) * stride;
        for (int l = 0; l < Lanes; ++l)
            row[l] = double(lanes[l][at]);
    };
    auto store = [=](int k, const double* row) {
        const std::size_t at = std::size_t(k) * stride;
        for (int l = 0; l < Lanes; l += 4) {
            Vec4 v;
            __builtin_memcpy(&v, row + l, sizeof v);
            T rounded[4];
            StoreRounded(rounded, v);
            for (int i = 0; i < 4 && l + i < count; ++i)
                lanes[l + i][at] = rounded[i];
        }
    };
    gauss.template FilterLanes<Lanes>(buffer, n, load, store);
}

// One pass over `lines` lines of n samples each. firstSample(line) points at a line's first
// sample; samples are `stride` elements apart. Every line is read and written by one thread.
template <int Lanes, typename T, typename FirstSample>
void FilterLines(const CRecursiveGaussian& gauss, int lines, int n, std::size_t stride, FirstSample firstSample)
{
    const int groups = (lines + Lanes - 1) / Lanes;
    const bool parallel = std::size_t(lines) * std::size_t(n) >= kParallelSamples;
    ForEachPulseBand(0, groups, std::size_t(n) * Lanes, [&](int firstGroup, int endGroup) {
#pragma omp parallel if (parallel)
        {
            std::vector<double> buffer(std::size_t(n) * Lanes);
            T* lanes[Lanes];
#pragma omp for schedule(dynamic, 1)
            for (int group = firstGroup; group < endGroup; ++group) {
                const int first = group * Lanes;
                const int count = std::min(Lanes, lines - first);
                // Lanes past the last line filter a copy of the first one and are not stored.
                bool contiguous = count == Lanes;
                for (int l = 0; l < Lanes; ++l) {
                    lanes[l] = firstSample(l < count ? first + l : first);
                    contiguous = contiguous && lanes[l] == lanes[0] + l;
                }
                FilterGroup<Lanes, T>(gauss, lanes, count, contiguous, n, stride, buffer.data());
            }
        }
    });
}

// Blurs the first `channels` elements of every pixel of an interleaved image.
template <typename T>
void GaussBlur(T* pixels, int width, int height, double size, int channels, int elementsPerPixel)
{
    if (!pixels || width < 3 || height < 3 || elementsPerPixel < channels)
        return;
    const CRecursiveGaussian gauss(size);
    if (!gauss.IsActive())
        return;
    const std::size_t pixelStride = std::size_t(elementsPerPixel);
    const std::size_t rowStride = std::size_t(width) * pixelStride;

    // Row pass: line (row, channel).
    FilterLines<kRowLanes, T>(gauss, height * channels, width, pixelStride, [&](int line) {
        return pixels + std::size_t(line / channels) * rowStride + std::size_t(line % channels);
    });
    // Column pass: line (column, channel), on the stored row results.
    FilterLines<kColumnLanes, T>(gauss, width * channels, height, rowStride, [&](int line) {
        return pixels + std::size_t(line / channels) * pixelStride + std::size_t(line % channels);
    });
}

}  // namespace

void CImageFilters::GaussBlurPlane(std::uint8_t* plane, int width, int height, double size)
{
    GaussBlur(plane, width, height, size, 1, 1);
}

void CImageFilters::GaussBlur8(std::uint8_t* pixels, int width, int height, double size, int elementsPerPixel)
{
    GaussBlur(pixels, width, height, size, 3, elementsPerPixel);
}

void CImageFilters::GaussBlur16(std::uint16_t* pixels, int width, int height, double size, int elementsPerPixel)
{
    GaussBlur(pixels, width, height, size, 3, elementsPerPixel);
}

void CImageFilters::GaussBlurFloat(float* pixels, int width, int height, double size, int elementsPerPixel)
{
    GaussBlur(pixels, width, height, size, 3, elementsPerPixel);
}
