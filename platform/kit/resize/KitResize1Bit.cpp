// 1-bit resizers on packed rows.

#include <cstring>
#include <new>
#include <vector>

#include "platform/kit/KitError.h"
#include "platform/kit/KitParallel.h"
#include "platform/kit/pixels/KitBitOps.h"
#include "platform/kit/resize/KitResize.h"
#include "platform/kit/resize/KitResizeChecks.h"

namespace {

// Bytes in a packed row: width 10 needs 2.
std::size_t PackedRowBytes(int width)
{
    return (std::size_t(width) + 7) / 8;
}

// Shares the byte resizers' checker, passing PackedRowBytes where they pass a channel count.
bool CheckArgs(const std::uint8_t* src, int srcWidth, int srcHeight, std::size_t srcStride, const std::uint8_t* dst,
               int dstWidth, int dstHeight, std::size_t dstStride)
{
    return KitCheckResizeArgs(src, srcWidth, srcHeight, srcStride, dst, dstWidth, dstHeight, dstStride, PackedRowBytes);
}

bool GetBit(const std::uint8_t* row, int x)
{
    // Pixels are packed most significant bit first: x = 10 is bit 5 of byte 1.
    return (row[x >> 3] >> (7 - (x & 7))) & 1u;
}

// First source index of each output box, plus the end of the last: boxes cover
// [i * src / dst, (i + 1) * src / dst), at least one pixel each.
std::vector<int> BoxEdges(int srcSize, int dstSize)
{
    // There are dstSize + 1 edges, so box i ends where box i + 1 starts; the last edge is srcSize.
    std::vector<int> edges(std::size_t(dstSize) + 1);
    for (int i = 0; i <= dstSize; ++i)
        edges[std::size_t(i)] = int(std::int64_t(i) * srcSize / dstSize);
    return edges;
}

int BoxEnd(const std::vector<int>& edges, int i, int srcSize)
{
    const int first = edges[std::size_t(i)];
    const int end = edges[std::size_t(i) + 1];
    // A box is empty only when enlarging, and then takes the one pixel at first, kept within
    // srcSize. Example: 2 to 5 gives edges 0, 0, 0, 1, 1, 2, so box 0 becomes pixel 0 alone.
    return end > first ? end : (first + 1 < srcSize ? first + 1 : srcSize);
}

}  // namespace

int KitResize1Bit(const std::uint8_t* src, int srcWidth, int srcHeight, std::size_t srcStride, std::uint8_t* dst,
                  int dstWidth, int dstHeight, std::size_t dstStride)
{
    if (!CheckArgs(src, srcWidth, srcHeight, srcStride, dst, dstWidth, dstHeight, dstStride))
        return 0;
    std::vector<int> columns;
    try {
        columns.resize(std::size_t(dstWidth));
    } catch (const std::bad_alloc&) {
        KitSetLastError(KIT_ERR_MEMORY);
        return 0;
    }
    // Uses the same centre mapping as the byte nearest-neighbour resizer: floor((x + 0.5) *
    // srcWidth / dstWidth).
    for (int x = 0; x < dstWidth; ++x)
        columns[std::size_t(x)] = int((2 * std::int64_t(x) + 1) * srcWidth / (2 * std::int64_t(dstWidth)));
#pragma omp parallel for schedule(static) if (KitWorthParallel(std::size_t(dstWidth) * std::size_t(dstHeight)))
    for (int y = 0; y < dstHeight; ++y) {
        const int sy = int((2 * std::int64_t(y) + 1) * srcHeight / (2 * std::int64_t(dstHeight)));
        const std::uint8_t* in = src + std::size_t(sy) * srcStride;
        std::uint8_t* out = dst + std::size_t(y) * dstStride;
        // The row is cleared first because bits are only ever set here. Padding bits in the last
        // byte stay 0, and bytes past PackedRowBytes(dstWidth) are left untouched.
        std::memset(out, 0, PackedRowBytes(dstWidth));
        for (int x = 0; x < dstWidth; ++x)
            if (GetBit(in, columns[std::size_t(x)]))
                out[x >> 3] |= std::uint8_t(0x80u >> (x & 7));
    }
    return 1;
}

int KitShrink1Bit(const std::uint8_t* src, int srcWidth, int srcHeight, std::size_t srcStride, std::uint8_t* dst,
                  int dstWidth, int dstHeight, std::size_t dstStride, int threshold)
{
    if (!CheckArgs(src, srcWidth, srcHeight, srcStride, dst, dstWidth, dstHeight, dstStride))
        return 0;
    std::vector<int> columnEdges, rowEdges;
    try {
        columnEdges = BoxEdges(srcWidth, dstWidth);
        rowEdges = BoxEdges(srcHeight, dstHeight);
    } catch (const std::bad_alloc&) {
        KitSetLastError(KIT_ERR_MEMORY);
        return 0;
    }
    // Set by any thread whose buffers could not be allocated, and checked after the parallel
    // region.
    bool failed = false;
#pragma omp parallel if (KitWorthParallel(std::size_t(srcWidth) * std::size_t(srcHeight)))
    {
        // Per thread: the ones of each source column inside the current output row's box.
        std::vector<std::uint32_t> columnOnes;
        std::vector<std::uint8_t> unpacked;
        std::vector<std::uint8_t> levels;
        try {
            columnOnes.resize(std::size_t(srcWidth));
            unpacked.resize(std::size_t(srcWidth));
            levels.resize(std::size_t(dstWidth));
        } catch (const std::bad_alloc&) {
#pragma omp atomic write
            failed = true;
        }
#pragma omp for schedule(static)
        for (int y = 0; y < dstHeight; ++y) {
            // A thread without buffers skips its rows, leaving them unwritten; the call then
            // returns 0.
            if (columnOnes.empty() || unpacked.empty() || levels.empty())
                continue;
            const int top = rowEdges[std::size_t(y)];
            const int bottom = BoxEnd(rowEdges, y, srcHeight);
            // Column totals are rebuilt for each output row from source rows top..bottom - 1, then
            // summed over each output column's box.
            std::fill(columnOnes.begin(), columnOnes.end(), 0u);
            for (int sy = top; sy < bottom; ++sy) {
                KitUnpack1BitRow(src + std::size_t(sy) * srcStride, srcWidth, unpacked.data());
                for (int sx = 0; sx < srcWidth; ++sx)
                    columnOnes[std::size_t(sx)] += unpacked[std::size_t(sx)];
            }
            for (int x = 0; x < dstWidth; ++x) {
                const int left = columnEdges[std::size_t(x)];
                const int right = BoxEnd(columnEdges, x, srcWidth);
                std::uint64_t ones = 0;
                for (int sx = left; sx < right; ++sx)
                    ones += columnOnes[std::size_t(sx)];
                // 64-bit, so the products below cannot overflow for large boxes.
                const std::uint64_t count = std::uint64_t(right - left) * std::uint64_t(bottom - top);
                // The share of ones as a grey level 0..255 against the threshold.
                levels[std::size_t(x)] = ones * 255 >= std::uint64_t(threshold < 0 ? 0 : threshold) * count;
            }
            KitPack1BitRow(levels.data(), dstWidth, dst + std::size_t(y) * dstStride);
        }
    }
    if (failed) {
        KitSetLastError(KIT_ERR_MEMORY);
        return 0;
    }
    return 1;
}
