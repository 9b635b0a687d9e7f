/*
 * Provides the kit's 8-bit and 16-bit resizers. The nearest-neighbour resizer works out one source
 * index per output column and per output row, then copies whole pixels. Every other resizer goes
 * through ResizeSeparable. ResizeSeparable checks the arguments, builds a horizontal table from
 * the widths and a vertical one from the heights with a given weight builder, and passes both to
 * KitResampleSeparable. The resizers differ only in that builder: an unwidened triangle or a = -1
 * cubic, widened kernels for the filtered resizer, and box or area tables for the averages.
 */
#include "platform/kit/resize/KitResize.h"

#include <new>
#include <vector>

#include "platform/kit/KitError.h"
#include "platform/kit/KitParallel.h"
#include "platform/kit/resize/KitResampleWeights.h"
#include "platform/kit/resize/KitResizeChecks.h"
#include "platform/kit/resize/KitSeparableResampler.h"

namespace {

template <typename T, typename BuildWeights>
int ResizeSeparable(const T* src, int srcWidth, int srcHeight, std::size_t srcStride, T* dst, int dstWidth,
                    int dstHeight, std::size_t dstStride, int channels, BuildWeights buildWeights)
{
    // A failed check returns 0 before any table is built, and no error is set here.
    if (!KitCheckResizeArgs(src, srcWidth, srcHeight, srcStride, dst, dstWidth, dstHeight, dstStride, channels))
        return 0;
    try {
        // Tables depend only on the two sizes, so one builder serves both passes and both pixel
        // types.
        const KitResampleWeights horizontal = buildWeights(srcWidth, dstWidth);
        const KitResampleWeights vertical = buildWeights(srcHeight, dstHeight);
        if (KitResampleSeparable(src, srcWidth, srcHeight, srcStride, dst, dstWidth, dstHeight, dstStride, channels,
                                 horizontal, vertical))
            return 1;
    } catch (const std::bad_alloc&) {
    }
    // Both a thrown bad_alloc and a false result from KitResampleSeparable end here and report a
    // memory error.
    KitSetLastError(KIT_ERR_MEMORY);
    return 0;
}

auto KernelWeights(KitResampleKernel kernel, bool widen)
{
    // Binds kernel and widen so the result can be called with (srcSize, dstSize), like
    // KitBuildBoxWeights and KitBuildAreaWeights.
    return [kernel, widen](int srcSize, int dstSize) { return KitBuildKernelWeights(srcSize, dstSize, kernel, widen); };
}

// Source index of each output position: the pixel whose span holds the output pixel's centre.
std::vector<int> NearestIndices(int srcSize, int dstSize)
{
    std::vector<int> indices(static_cast<std::size_t>(dstSize));
    for (int i = 0; i < dstSize; ++i)
        indices[std::size_t(i)] = int((2 * std::int64_t(i) + 1) * srcSize / (2 * std::int64_t(dstSize)));
    return indices;
}

// Channels is a template argument so each pixel copy has a fixed length. Each row writes only its
// own output row, so rows can run in parallel.
template <int Channels>
void CopyNearest(const std::uint8_t* src, std::size_t srcStride, std::uint8_t* dst, int dstWidth, int dstHeight,
                 std::size_t dstStride, const std::vector<int>& columns, const std::vector<int>& rows)
{
#pragma omp parallel for schedule(static) if (KitWorthParallel(std::size_t(dstWidth) * std::size_t(dstHeight) * Channels))
    for (int y = 0; y < dstHeight; ++y) {
        const std::uint8_t* in = src + std::size_t(rows[std::size_t(y)]) * srcStride;
        std::uint8_t* out = dst + std::size_t(y) * dstStride;
        for (int x = 0; x < dstWidth; ++x, out += Channels) {
            const std::uint8_t* pixel = in + std::size_t(columns[std::size_t(x)]) * Channels;
            for (int c = 0; c < Channels; ++c)
                out[c] = pixel[c];
        }
    }
}

}  // namespace

int KitResizeNearest(const std::uint8_t* src, int srcWidth, int srcHeight, std::size_t srcStride, std::uint8_t* dst,
                     int dstWidth, int dstHeight, std::size_t dstStride, int channels)
{
    if (!KitCheckResizeArgs(src, srcWidth, srcHeight, srcStride, dst, dstWidth, dstHeight, dstStride, channels))
        return 0;
    std::vector<int> columns, rows;
    try {
        columns = NearestIndices(srcWidth, dstWidth);
        rows = NearestIndices(srcHeight, dstHeight);
    } catch (const std::bad_alloc&) {
        KitSetLastError(KIT_ERR_MEMORY);
        return 0;
    }
    // Any channel count other than 1, 2 or 3 takes the 4-byte copy, so this relies on the check
    // keeping channels within 1..4.
    switch (channels) {
    case 1:
        CopyNearest<1>(src, srcStride, dst, dstWidth, dstHeight, dstStride, columns, rows);
        break;
    case 2:
        CopyNearest<2>(src, srcStride, dst, dstWidth, dstHeight, dstStride, columns, rows);
        break;
    case 3:
        CopyNearest<3>(src, srcStride, dst, dstWidth, dstHeight, dstStride, columns, rows);
        break;
    default:
        CopyNearest<4>(src, srcStride, dst, dstWidth, dstHeight, dstStride, columns, rows);
        break;
    }
    return 1;
}

int KitResizeBilinear(const std::uint8_t* src, int srcWidth, int srcHeight, std::size_t srcStride, std::uint8_t* dst,
                      int dstWidth, int dstHeight, std::size_t dstStride, int channels)
{
    // The triangle is not widened, so even when shrinking each output blends only the at most two
    // source pixels within one pixel of its centre.
    return ResizeSeparable(src, srcWidth, srcHeight, srcStride, dst, dstWidth, dstHeight, dstStride, channels,
                           KernelWeights(KitResampleKernel::Triangle, false));
}

int KitResizeBicubic(const std::uint8_t* src, int srcWidth, int srcHeight, std::size_t srcStride, std::uint8_t* dst,
                     int dstWidth, int dstHeight, std::size_t dstStride, int channels)
{
    // The a = -1 cubic is not widened: at most four source pixels per output on each axis,
    // whatever the scale.
    return ResizeSeparable(src, srcWidth, srcHeight, srcStride, dst, dstWidth, dstHeight, dstStride, channels,
                           KernelWeights(KitResampleKernel::CubicSharp, false));
}

int KitResizeBoxAverage(const std::uint8_t* src, int srcWidth, int srcHeight, std::size_t srcStride,
                        std::uint8_t* dst, int dstWidth, int dstHeight, std::size_t dstStride, int channels)
{
    // The plain builder function is passed directly, since it already takes (srcSize, dstSize).
    return ResizeSeparable(src, srcWidth, srcHeight, srcStride, dst, dstWidth, dstHeight, dstStride, channels,
                           KitBuildBoxWeights);
}

int KitResizeAreaAverage(const std::uint8_t* src, int srcWidth, int srcHeight, std::size_t srcStride,
                         std::uint8_t* dst, int dstWidth, int dstHeight, std::size_t dstStride, int channels)
{
    return ResizeSeparable(src, srcWidth, srcHeight, srcStride, dst, dstWidth, dstHeight, dstStride, channels,
                           KitBuildAreaWeights);
}

int KitResizeFiltered(const std::uint8_t* src, int srcWidth, int srcHeight, std::size_t srcStride, std::uint8_t* dst,
                      int dstWidth, int dstHeight, std::size_t dstStride, int channels, int filter)
{
    KitResampleKernel kernel;
    // Only the three KitResizeFilter ids are accepted; any other value is a bad parameter and no
    // pixels are written.
    switch (filter) {
    case KIT_FILTER_LANCZOS3:
        kernel = KitResampleKernel::Lanczos3;
        break;
    case KIT_FILTER_MITCHELL:
        kernel = KitResampleKernel::Mitchell;
        break;
    case KIT_FILTER_CATMULL_ROM:
        kernel = KitResampleKernel::CatmullRom;
        break;
    default:
        KitSetLastError(KIT_ERR_BAD_PARAM);
        return 0;
    }
    // Widened, so when shrinking the kernel spans the output pixel's footprint and more source
    // pixels contribute.
    return ResizeSeparable(src, srcWidth, srcHeight, srcStride, dst, dstWidth, dstHeight, dstStride, channels,
                           KernelWeights(kernel, true));
}

int KitResizeBilinear16(const std::uint16_t* src, int srcWidth, int srcHeight, std::size_t srcStride,
                        std::uint16_t* dst, int dstWidth, int dstHeight, std::size_t dstStride, int channels)
{
    // Uses the same tables as the 8-bit bilinear resizer; only the template's element type
    // differs.
    return ResizeSeparable(src, srcWidth, srcHeight, srcStride, dst, dstWidth, dstHeight, dstStride, channels,
                           KernelWeights(KitResampleKernel::Triangle, false));
}

int KitResizeAverage16(const std::uint16_t* src, int srcWidth, int srcHeight, std::size_t srcStride,
                       std::uint16_t* dst, int dstWidth, int dstHeight, std::size_t dstStride, int channels)
{
    // The 16-bit average uses the coverage-weighted area table, not the box table.
    return ResizeSeparable(src, srcWidth, srcHeight, srcStride, dst, dstWidth, dstHeight, dstStride, channels,
                           KitBuildAreaWeights);
}
