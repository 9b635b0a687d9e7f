#pragma once
// Keeps the window alive during long pixel work. A window-free kernel cannot see the host, so
// whoever starts long work on the interface thread holds a CProgressPulseScope for its duration;
// kernels call ProgressPulse() between their parallel sections, and the pulse reaches the host
// (which pumps messages) at most every few milliseconds, so kernels may call it often.
// Without a scope, on a worker thread or inside a parallel section it does nothing.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>

#include "platform/base/VectorRegisters.h"

class IProgressHost;

class CProgressPulseScope {
public:
    explicit CProgressPulseScope(IProgressHost& host);
    ~CProgressPulseScope();
    CProgressPulseScope(const CProgressPulseScope&) = delete;
    CProgressPulseScope& operator=(const CProgressPulseScope&) = delete;

    // Pumps when the last pump is long enough ago.
    void Pulse();

    // Told the pixels of work each band finished, before that band's pulse: a window that shows
    // how far the work is moves its bar, and the pump paints it.
    void SetWorkListener(std::function<void(std::size_t work)> listener);
    void WorkDone(std::size_t work);

private:
    IProgressHost& m_host;
    CProgressPulseScope* m_pOuter;
    std::function<void(std::size_t)> m_workListener;
    std::chrono::steady_clock::time_point m_lastPump;
};

void ProgressPulse();
// A band of `work` pixels is done: the scope's work listener hears of it, then the pulse.
void ProgressPulse(std::size_t work);

// Whether long work on this thread should stop between bands: a window waits on it (a pulse
// scope outside any parallel section), or a test asked for bands. Elsewhere (the bench, the
// batch, worker threads) a pass runs as one parallel section.
bool PulseBandsWanted();

// Band lengths for one banded pass, sized by time: each band is as long as the speed of the one
// before says will run for kBandTime, so the window repaints several times a second however busy
// the machine is. The first band is some two million pixels, short even where other programs
// take most of the cores; no band is shorter than some 64 thousand pixels (a few rows of a wide
// picture, at least one index) nor grows more than kMostGrowth times over the one before, as the
// timing of a short band is mostly noise.
class CPulseBandSizer {
public:
    static constexpr auto kBandTime = std::chrono::milliseconds(40);
    static constexpr int kMostGrowth = 4;

    explicit CPulseBandSizer(std::size_t workPerIndex);
    int Length() const { return m_nLength; }
    // The band just run, of `indices` indices, took `took`.
    void Took(int indices, std::chrono::steady_clock::duration took);

private:
    int m_nShortest;
    int m_nLength;
};

// Indices a thread takes at a time from a range of `count` indices of `workPerIndex` pixels
// each: some 64 thousand pixels but never fewer than 16 indices (16 rows of a wide picture),
// except where the range is short (tiles, blocks): every thread still gets some.
int ParallelChunk(int count, std::size_t workPerIndex);

// Tests: every pulse pumps and every band is `length` indices, with or without a scope, so that
// pulses and band edges show on small pictures; 0 restores the defaults.
void SetPulseBandLengthForTests(int length);

// What one index of a banded pass is: its pixels of work, which a window showing how far the
// work is counts, and what it costs to run in pixels of plain kernel work, which sizes the bands.
// The cost is the larger where an index does much more than a plain pixel's work: a kernel that
// weighs many source pixels into each of its own, or one whose output is fresh memory (each page's
// first write faults it in, and a big picture's first band is sized before any is timed).
struct PulseWork {
    PulseWork(std::size_t work) : pixels(work), cost(work) {}
    PulseWork(std::size_t work, std::size_t costToRun) : pixels(work), cost(costToRun) {}
    std::size_t pixels;
    std::size_t cost;
};

// band(start, end) for consecutive bands covering [first, last), in order, with a pulse after
// each. The caller parallelises inside a band (its own parallel section per band). Where the
// bands fall depends on the timing, so every index must be computed alone.
template <class Band>
void ForEachPulseBand(int first, int last, PulseWork workPerIndex, Band&& band)
{
    if (first >= last)
        return;
    ClearUpperVectorRegisters();  // the host may have painted since the last pulse
    if (!PulseBandsWanted()) {
        band(first, last);
        return;
    }
    CPulseBandSizer sizer(workPerIndex.cost);
    for (int start = first; start < last;) {
        const int end = last - start > sizer.Length() ? start + sizer.Length() : last;
        const auto began = std::chrono::steady_clock::now();
        band(start, end);
        sizer.Took(end - start, std::chrono::steady_clock::now() - began);
        ProgressPulse(std::size_t(end - start) * workPerIndex.pixels);
        start = end;
    }
}

// body(i) for every i in [first, last), split across the worker threads band by band with a
// pulse between bands. Every index must be independent of the others, so the result does not
// depend on the bands or the thread count.
// Indices are handed out in small chunks as threads come free: a thread that the machine holds
// back, or a row that costs more, then keeps no other thread waiting.
template <class Body>
void ParallelForWithPulse(int first, int last, PulseWork workPerIndex, Body&& body, bool parallel = true)
{
    ForEachPulseBand(first, last, workPerIndex, [&](int start, int end) {
        const int chunk = ParallelChunk(end - start, workPerIndex.cost);
#pragma omp parallel for schedule(dynamic, chunk) if (parallel)
        for (int i = start; i < end; ++i)
            body(i);
    });
}

// As ParallelForWithPulse, but every thread takes the same share of a band, pass after pass:
// iterative solvers sweep the same vectors thousands of times, and rows that stay with their
// thread stay in its caches (handed out as threads came free, the solver ran 1.3x as long).
template <class Body>
void ParallelForWithPulseKeepingRows(int first, int last, PulseWork workPerIndex, Body&& body, bool parallel = true)
{
    ForEachPulseBand(first, last, workPerIndex, [&](int start, int end) {
#pragma omp parallel for schedule(static) if (parallel)
        for (int i = start; i < end; ++i)
            body(i);
    });
}
