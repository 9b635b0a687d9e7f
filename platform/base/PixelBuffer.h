#pragma once
// A picture's pixel storage: a large array the kernel is asked to back with huge pages, because
// filling a big picture page by page otherwise costs more than decoding into it. A big one
// starts on a huge page and fills whole ones, so that none of it is filled page by page.

#include <cstddef>
#include <cstdint>
#include <memory>

// Frees what AllocatePixelBuffer gave.
struct PixelBufferFree {
    void operator()(std::uint8_t* pixels) const;
};
using PixelBuffer = std::unique_ptr<std::uint8_t[], PixelBufferFree>;

// Uninitialised storage of `bytes` bytes; null when memory runs out.
PixelBuffer AllocatePixelBuffer(std::size_t bytes);
// The same, throwing std::bad_alloc when memory runs out.
PixelBuffer NewPixelBuffer(std::size_t bytes);
