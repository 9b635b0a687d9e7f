#pragma once
// What the program and the processes it started cost together: CPU seconds (its own, its
// finished children's and its live descendants') and resident memory, with a sampler that keeps
// the peak of their sum. Linux only (/proc and getrusage).

#include <atomic>
#include <thread>

struct ProcessUsage {
    double cpuSeconds = 0.0;
    double residentMb = 0.0;
    int liveDescendants = 0;
};

// Now: this process, its waited-for children, and the descendants still running.
ProcessUsage CurrentProcessUsage();

// Samples the resident memory of the program and its descendants every few milliseconds while
// it lives, keeping the largest sum.
class CPeakMemorySampler {
public:
    CPeakMemorySampler();
    ~CPeakMemorySampler();
    CPeakMemorySampler(const CPeakMemorySampler&) = delete;
    CPeakMemorySampler& operator=(const CPeakMemorySampler&) = delete;

    double PeakMb() const;

private:
    std::atomic<bool> m_bStop{false};
    std::atomic<double> m_peakMb{0.0};
    std::thread m_thread;
};
