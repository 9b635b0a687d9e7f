#include "tonemap/engine/kernels/LargeAllocation.h"

#include <cstdint>

#include "image/FloatPlane.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

void PreferHugePages(void* data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    if (!data || bytes < 2 * kHugePage)
        return;
    // Only whole aligned huge pages inside the block can be advised.
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void AllocateLargePlane(FloatPlane& plane, int width, int height)
{
    plane.Allocate(width, height);
    PreferHugePages(plane.data.get(), plane.Count() * sizeof(float));
}
