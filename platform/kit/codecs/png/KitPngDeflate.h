#pragma once
// The picture data of a PNG (filtered rows in one zlib stream) made on all cores: rows are
// filtered as libpng's adaptive heuristic does, then deflated in fixed pieces, each ended by a
// full flush so the pieces join into one stream. The pieces do not depend on the number of
// threads, so the bytes are the same on any machine.

#include <cstddef>
#include <cstdint>
#include <functional>

// Calls write with consecutive parts of the zlib stream, in order; false when a write fails
// or zlib does. bytesPerPixel is 3 or 4 (8-bit channels).
bool KitDeflatePngRows(const std::uint8_t* pixels, int width, int height, std::size_t stride, int bytesPerPixel,
                       const std::function<bool(const std::uint8_t*, std::size_t)>& write);
