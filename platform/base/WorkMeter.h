#pragma once
// The work one read may do, counted, never timed: a small fixed allowance plus an allowance per
// pixel of the picture the read delivers. Readers and the library callbacks they install charge
// what they really do (bytes inflated, coefficients decoded, tag bytes read, rows decoded); a
// read over its budget stops at its next charge and is refused, so the same file reads or is
// refused alike on any machine at any load. The meter also carries the read's cancel request
// (ReadCancel.h): a read nobody wants any more stops at its next charge too.
//
// A unit is about one elementary step on one byte or coefficient. Charges may come from
// several threads at once.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class CReadCancel;

enum class WorkStop : int {
    kNone = 0,
    kOverBudget = 1,  // the file asks for far more work than the picture it delivers needs
    kCancelled = 2,   // nobody wants the read any more
};

class CWorkMeter {
public:
    // Enough for headers, markers and metadata of any ordinary file of any size.
    static constexpr std::uint64_t kFixedAllowance = std::uint64_t(1) << 26;
    // Enough for every pass an ordinary file makes over its picture: a progressive JPEG's
    // scans (one unit a coefficient), a 16-bit RGBA picture's inflated bytes, its rows decoded.
    static constexpr std::uint64_t kUnitsPerPixel = 16;

    // Takes the cancel request installed on this thread (CurrentReadCancel) as the read begins.
    CWorkMeter();
    explicit CWorkMeter(std::shared_ptr<CReadCancel> cancel);
    CWorkMeter(const CWorkMeter&) = delete;
    CWorkMeter& operator=(const CWorkMeter&) = delete;

    // Grows the budget to the fixed allowance plus the allowance of a picture of `pixels`
    // pixels (the file's own picture, also when a scaled-down copy is decoded); never shrinks it.
    void AllowPicture(std::size_t pixels);
    // What an ordinary file of this picture costs the reader: from then on each charge reports
    // the share of it spent to the read's cancel request, for a window to show how far it is.
    void ExpectWork(std::uint64_t units);
    // Charges `units` of work. False once the read is over its budget or cancelled, and from
    // then on: the caller stops and fails.
    bool Charge(std::uint64_t units);
    // Charges nothing; false when the read must stop (cancelled, or already over budget).
    bool Check() { return Charge(0); }

    WorkStop Stop() const { return WorkStop(m_stop.load(std::memory_order_relaxed)); }
    bool Stopped() const { return Stop() != WorkStop::kNone; }
    std::uint64_t Spent() const { return m_spent.load(std::memory_order_relaxed); }
    std::uint64_t Budget() const { return m_budget.load(std::memory_order_relaxed); }

private:
    std::shared_ptr<CReadCancel> m_cancel;
    std::atomic<std::uint64_t> m_spent{0};
    std::atomic<std::uint64_t> m_budget{kFixedAllowance};
    std::atomic<std::uint64_t> m_expected{0};
    std::atomic<int> m_stop{int(WorkStop::kNone)};
};

// The meter of the read running on this thread, reachable from library callbacks. The
// outermost scope starts a meter; a scope opened inside it (a reader called by another reader,
// a test that wants to see the counts) joins the running one, so one read has one meter.
class CWorkMeterScope {
public:
    CWorkMeterScope();
    ~CWorkMeterScope();
    CWorkMeterScope(const CWorkMeterScope&) = delete;
    CWorkMeterScope& operator=(const CWorkMeterScope&) = delete;

    CWorkMeter& Meter() { return *m_meter; }

private:
    std::unique_ptr<CWorkMeter> m_own;
    CWorkMeter* m_meter;
};

// The meter of the read running on this thread, or null outside any read.
CWorkMeter* CurrentWorkMeter();
