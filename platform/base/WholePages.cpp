/*
 * Gives madvise advice only for the whole pages inside a byte range, rounding its start up and its
 * end down to page boundaries.
 */
#include "platform/base/WholePages.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {
void AdviseWholePages(void* data, std::size_t bytes, int advice)
{
    static const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (from + page - 1) & ~(page - 1);
    // Example with 4096-byte pages: 10000 bytes at 0x1800 end at 0x3F10, so only 0x2000 to 0x3000
    // is advised. A range inside one page advises nothing.
    const std::uintptr_t last = (from + bytes) & ~(page - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, advice);
}
}  // namespace

void ReleaseWholePages(void* data, std::size_t bytes)
{
    AdviseWholePages(data, bytes, MADV_DONTNEED);
}

void PopulateWholePages(void* data, std::size_t bytes)
{
    AdviseWholePages(data, bytes, MADV_POPULATE_WRITE);
}
