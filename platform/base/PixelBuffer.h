#pragma once
// A picture's pixel storage: an array of the program's own, or pages of a memory file shared
// with a reader process (SharedBuffer.h), taken over without a copy. Either is released by the
// same owner, so a picture never asks where its pixels came from. In a reader process large
// buffers are memory files from the start, so a decoded picture is handed over where it lies.

#include <cstddef>
#include <cstdint>
#include <memory>

struct PixelRelease {
    std::size_t mappedBytes = 0;  // 0: an array from new[]; else the length of a mapping
    int fd = -1;                  // the memory file of a mapping made in this process, or -1

    PixelRelease() = default;
    // An array's ordinary owner converts, so arrays pass wherever a buffer is taken.
    PixelRelease(std::default_delete<std::uint8_t[]>) {}
    void operator()(std::uint8_t* pixels) const;
};

using PixelBuffer = std::unique_ptr<std::uint8_t[], PixelRelease>;

// Uninitialised storage of `bytes` bytes; null when memory runs out.
PixelBuffer AllocatePixelBuffer(std::size_t bytes);
// A memory file of `bytes` bytes, mapped for writing whatever the process's setting; null when
// that fails.
PixelBuffer AllocateSharedPixelBuffer(std::size_t bytes);
// The buffer as an array from new[]: itself when it is one, else a copy of its first `bytes`
// bytes (null when memory runs out).
std::unique_ptr<std::uint8_t[]> ToPlainArray(PixelBuffer buffer, std::size_t bytes);
// From now on large buffers of this process are memory files (a reader process's setting).
void AllocatePixelsInSharedMemory();
// The memory file holding buffer's first `bytes` bytes, cut to that length and sealed, the
// buffer released; -1 (buffer kept) when it is not a memory file or that fails.
int TakeSealedPixelFile(PixelBuffer& buffer, std::size_t bytes);
// True when fd carries every seal TakeSealedPixelFile sets.
bool HasPixelFileSeals(int fd);
