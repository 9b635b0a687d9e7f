#pragma once
// The kit's resizers. Each reads a srcWidth x srcHeight picture and writes a dstWidth x
// dstHeight one into the caller's buffer; strides are in bytes (in values for the 16-bit
// ones), channels is the interleaved bytes (values) per pixel, 1 to 4. Every function
// returns non-zero on success and sets the last error (KIT_ERR_BAD_PARAM) on failure.
// Pixel centres are mapped onto each other: source x = (x + 0.5) * srcWidth / dstWidth - 0.5.

#include <cstddef>
#include <cstdint>

#include "platform/kit/KitColor.h"

// Kernel ids of the two-pass filtered resizer.
enum KitResizeFilter : int {
    KIT_FILTER_LANCZOS3 = 8,
    KIT_FILTER_MITCHELL = 9,      // B = C = 1/3
    KIT_FILTER_CATMULL_ROM = 13,
};

int KitResizeNearest(const std::uint8_t* src, int srcWidth, int srcHeight, std::size_t srcStride,
                     std::uint8_t* dst, int dstWidth, int dstHeight, std::size_t dstStride, int channels);
int KitResizeBilinear(const std::uint8_t* src, int srcWidth, int srcHeight, std::size_t srcStride,
                      std::uint8_t* dst, int dstWidth, int dstHeight, std::size_t dstStride, int channels);
// Cubic convolution with a = -1.
int KitResizeBicubic(const std::uint8_t* src, int srcWidth, int srcHeight, std::size_t srcStride,
                     std::uint8_t* dst, int dstWidth, int dstHeight, std::size_t dstStride, int channels);
// Shrinking: each output pixel is the plain mean of the whole source pixels its box covers.
int KitResizeBoxAverage(const std::uint8_t* src, int srcWidth, int srcHeight, std::size_t srcStride,
                        std::uint8_t* dst, int dstWidth, int dstHeight, std::size_t dstStride, int channels);
// Shrinking: each output pixel is the area-weighted mean of its box, partly covered source
// pixels weighted by the covered fraction.
int KitResizeAreaAverage(const std::uint8_t* src, int srcWidth, int srcHeight, std::size_t srcStride,
                         std::uint8_t* dst, int dstWidth, int dstHeight, std::size_t dstStride, int channels);
// Separable two-pass resampling with one of KitResizeFilter; the kernel widens when shrinking.
int KitResizeFiltered(const std::uint8_t* src, int srcWidth, int srcHeight, std::size_t srcStride,
                      std::uint8_t* dst, int dstWidth, int dstHeight, std::size_t dstStride, int channels,
                      int filter);

// 8-bit indexed pictures: resampled in colour (bilinear, or box average for the shrink)
// through the 256-entry palette, then every pixel re-matched to the nearest of its first
// paletteCount entries.
int KitResizeIndexed(const std::uint8_t* src, int srcWidth, int srcHeight, std::size_t srcStride,
                     const KitRgbQuad* palette, int paletteCount,
                     std::uint8_t* dst, int dstWidth, int dstHeight, std::size_t dstStride);
int KitShrinkIndexed(const std::uint8_t* src, int srcWidth, int srcHeight, std::size_t srcStride,
                     const KitRgbQuad* palette, int paletteCount,
                     std::uint8_t* dst, int dstWidth, int dstHeight, std::size_t dstStride);

// 1-bit pictures (packed rows): the resize takes the nearest pixel; the shrink sets a bit
// when the share of 1 pixels in its box, as a grey level 0..255, reaches the threshold.
int KitResize1Bit(const std::uint8_t* src, int srcWidth, int srcHeight, std::size_t srcStride,
                  std::uint8_t* dst, int dstWidth, int dstHeight, std::size_t dstStride);
int KitShrink1Bit(const std::uint8_t* src, int srcWidth, int srcHeight, std::size_t srcStride,
                  std::uint8_t* dst, int dstWidth, int dstHeight, std::size_t dstStride, int threshold);

// 16 bits per channel; strides in values.
int KitResizeBilinear16(const std::uint16_t* src, int srcWidth, int srcHeight, std::size_t srcStride,
                        std::uint16_t* dst, int dstWidth, int dstHeight, std::size_t dstStride, int channels);
int KitResizeAverage16(const std::uint16_t* src, int srcWidth, int srcHeight, std::size_t srcStride,
                       std::uint16_t* dst, int dstWidth, int dstHeight, std::size_t dstStride, int channels);
