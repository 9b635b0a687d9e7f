/*
 * Advises huge pages for the whole 2 MiB pages that lie inside a buffer.
 */
#include "platform/base/HugePages.h"

#include <sys/mman.h>

#include <cstdint>

void AdviseHugePages(void* data, std::size_t size)
{
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    if (!data || size < 2 * kHugePage)
        return;
    // begin rounds up and end rounds down to 2 MiB: data at 1 MiB with size 5 MiB advises [2 MiB,
    // 6 MiB).
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHugePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // only a hint
}
