#pragma once
// A picture's pixel storage: a large array the kernel is asked to back with huge pages, because
// filling a big picture page by page otherwise costs more than decoding into it.

#include <cstddef>
#include <cstdint>
#include <memory>

using PixelBuffer = std::unique_ptr<std::uint8_t[]>;

// Uninitialised storage of `bytes` bytes; null when memory runs out.
PixelBuffer AllocatePixelBuffer(std::size_t bytes);
