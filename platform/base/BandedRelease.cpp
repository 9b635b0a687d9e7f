#include "platform/base/BandedRelease.h"

#include <sys/mman.h>

#include <cstdint>

#include "platform/base/ProgressPulse.h"

namespace {
// Pages go back a huge page's span at a time, so that no band splits one.
constexpr std::uintptr_t kSpan = std::uintptr_t(2) << 20;
// Smaller blocks may lie in the allocator's heap, whose memory the next allocations reuse: their
// pages are left in place. The allocator maps a block this big apart and unmaps it when freed.
constexpr std::size_t kSmallestBlock = std::size_t(32) << 20;
// A span costs about as much as so many pixels of kernel work: the first band returns some 64 MB.
// It is no work that a progress bar counts.
const PulseWork kSpanWork(0, std::size_t(1) << 16);
}  // namespace

void ReturnPagesInBands(void* data, std::size_t bytes)
{
    if (!data || bytes < kSmallestBlock || !PulseBandsWanted())
        return;
    const auto first = (reinterpret_cast<std::uintptr_t>(data) + kSpan - 1) & ~(kSpan - 1);
    const auto last = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kSpan - 1);
    if (last <= first)
        return;
    ForEachPulseBand(0, int((last - first) / kSpan), kSpanWork, [first](int start, int end) {
        // Where the system refuses (locked pages), the free does it all.
        ::madvise(reinterpret_cast<void*>(first + std::uintptr_t(start) * kSpan), std::size_t(end - start) * kSpan,
                  MADV_DONTNEED);
    });
}
