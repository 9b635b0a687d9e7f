#pragma once
// Argument checks shared by the resizers: pictures inside the size limits, buffers given,
// strides at least one row. Sets KIT_ERR_BAD_PARAM and returns false otherwise.

#include <cstddef>

#include "platform/base/SizeLimits.h"
#include "platform/kit/KitError.h"

// rowValues(width) gives the values one row needs (bytes, or 16-bit values).
template <typename RowValues>
bool KitCheckResizeArgs(const void* src, int srcWidth, int srcHeight, std::size_t srcStride, const void* dst,
                        int dstWidth, int dstHeight, std::size_t dstStride, RowValues rowValues)
{
    const bool valid = src && dst && CheckedPixelCount(srcWidth, srcHeight) && CheckedPixelCount(dstWidth, dstHeight) &&
                       srcStride >= rowValues(srcWidth) && dstStride >= rowValues(dstWidth);
    if (!valid)
        KitSetLastError(KIT_ERR_BAD_PARAM);
    return valid;
}

inline bool KitCheckResizeArgs(const void* src, int srcWidth, int srcHeight, std::size_t srcStride, const void* dst,
                               int dstWidth, int dstHeight, std::size_t dstStride, int channels)
{
    if (channels < 1 || channels > 4) {
        KitSetLastError(KIT_ERR_BAD_PARAM);
        return false;
    }
    return KitCheckResizeArgs(src, srcWidth, srcHeight, srcStride, dst, dstWidth, dstHeight, dstStride,
                              [channels](int width) { return std::size_t(width) * std::size_t(channels); });
}
