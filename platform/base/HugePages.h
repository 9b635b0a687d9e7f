#pragma once
// Asks the kernel to back a large, freshly allocated buffer with huge pages. Filling a big
// picture buffer page by page otherwise costs more than decoding into it.

#include <cstddef>

// Advises the 2 MiB-aligned part of [data, data + size); small buffers are left alone.
void AdviseHugePages(void* data, std::size_t size);
