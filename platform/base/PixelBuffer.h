#pragma once
// A picture's pixel storage: an array of the program's own, or pages shared by the reader
// process that decoded it (SharedBuffer.h), taken over without a copy. Either is released by
// the same owner, so a picture never asks where its pixels came from.

#include <cstddef>
#include <cstdint>
#include <memory>

struct PixelRelease {
    std::size_t mappedBytes = 0;  // 0: an array from new[]; else the length of a mapping

    PixelRelease() = default;
    // An array's ordinary owner converts, so arrays pass wherever a buffer is taken.
    PixelRelease(std::default_delete<std::uint8_t[]>) {}
    void operator()(std::uint8_t* pixels) const;
};

using PixelBuffer = std::unique_ptr<std::uint8_t[], PixelRelease>;
