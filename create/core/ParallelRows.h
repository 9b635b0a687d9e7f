#pragma once
// Runs a row function over a range of rows on the worker threads, handing rows out in small
// chunks, while the calling thread reports progress and asks whether to stop at every row
// index divisible by the interval. There is no barrier between checkpoints, so a busy or
// slow core does not hold the others up. Rows must be independent: every row is written by
// exactly one thread, so results do not depend on the thread count.

#include <algorithm>
#include <atomic>

#ifdef _OPENMP
#include <omp.h>
#endif

// checkpoint(y) returns false to stop; rows not yet started are then skipped. Every checkpoint
// below last runs once, in order, even when the other threads finish the rows first (so the
// progress reaches its end and a cancel is never lost). Returns false when stopped.
template <typename Checkpoint, typename RowFunction>
bool RunRowsWithCheckpoints(int first, int last, int interval, Checkpoint&& checkpoint, RowFunction&& rowFunction)
{
    constexpr int kChunkRows = 4;
    std::atomic<int> next{first};
    std::atomic<bool> stopped{false};
    // The first multiple of interval at or after first.
    int nextCheckpoint = first + ((interval - first % interval) % interval);
#pragma omp parallel
    {
        bool caller = true;
#ifdef _OPENMP
        caller = omp_get_thread_num() == 0;
#endif
        while (!stopped.load(std::memory_order_relaxed)) {
            if (caller) {
                const int upcoming = next.load(std::memory_order_relaxed);
                while (nextCheckpoint <= upcoming && nextCheckpoint < last) {
                    if (!checkpoint(nextCheckpoint)) {
                        stopped.store(true);
                        break;
                    }
                    nextCheckpoint += interval;
                }
                if (stopped.load())
                    break;
            }
            const int y = next.fetch_add(kChunkRows);
            if (y >= last)
                break;
            const int end = std::min(last, y + kChunkRows);
            for (int row = y; row < end; ++row)
                rowFunction(row);
        }
        if (caller)
            for (; nextCheckpoint < last && !stopped.load(); nextCheckpoint += interval)
                if (!checkpoint(nextCheckpoint))
                    stopped.store(true);
    }
    return !stopped.load();
}
