#pragma once
// The two-pass resampling engine behind the kit's resizers. Each output row is made on its
// own: the vertical weights blend source rows into a wide intermediate row, the horizontal
// weights then blend that row into the output. Rows are split across threads; every output
// value is computed by one thread in a fixed order, so results do not depend on the count.

#include <cstddef>
#include <cstdint>

#include "platform/kit/resize/KitResampleWeights.h"

// Resamples 8-bit or 16-bit interleaved pixels. False when memory for the intermediate rows
// runs out. The weight tables must have been built for these sizes.
bool KitResampleSeparable(const std::uint8_t* src, int srcWidth, int srcHeight, std::size_t srcStride,
                          std::uint8_t* dst, int dstWidth, int dstHeight, std::size_t dstStride, int channels,
                          const KitResampleWeights& horizontal, const KitResampleWeights& vertical);
bool KitResampleSeparable(const std::uint16_t* src, int srcWidth, int srcHeight, std::size_t srcStride,
                          std::uint16_t* dst, int dstWidth, int dstHeight, std::size_t dstStride, int channels,
                          const KitResampleWeights& horizontal, const KitResampleWeights& vertical);
