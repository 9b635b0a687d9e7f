#pragma once
// A bound on the time GraphicsMagick spends on one picture, for work whose cost cannot be
// foreseen from the file (drawing a metafile). While a deadline is armed on a thread, the
// library works on that thread alone, so that the thread's CPU clock sees all of its work,
// and its progress monitor, which it calls many times a second while drawing, stops the work
// once the clock passes the deadline. A deadline armed inside another never extends it.
// Deadlines are taken one at a time across the program: the library's thread limit is global.

#include <mutex>

class KitMagickDeadline {
public:
    explicit KitMagickDeadline(double cpuSeconds);
    ~KitMagickDeadline();
    KitMagickDeadline(const KitMagickDeadline&) = delete;
    KitMagickDeadline& operator=(const KitMagickDeadline&) = delete;

    // True once the deadline has passed: the library has stopped, or will at its next report.
    bool Passed() const;

    // Puts the progress monitor in place; once, before the library's first use.
    static void InstallMonitor();

private:
    std::unique_lock<std::recursive_mutex> m_lock;
    double m_outer;     // the deadline armed around this one, if any
    double m_deadline;  // in seconds of this thread's CPU clock
    long long m_outerThreads = 0;
};
