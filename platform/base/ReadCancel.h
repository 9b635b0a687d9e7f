#pragma once
// A request to stop a read that nobody wants any more (a preview whose file is no longer
// selected), and how far the read has come, for the window that waits on it. Whoever starts the
// read installs the request on the reading thread; the reader's work meter takes it when the read
// begins, reports its progress there and stops at its next charge once it is cancelled.

#include <atomic>
#include <memory>

class CReadCancel {
public:
    void Cancel() { m_bCancelled.store(true, std::memory_order_relaxed); }
    bool Cancelled() const { return m_bCancelled.load(std::memory_order_relaxed); }

    // Thousandths of the read done, as its meter sees them; 0 until the reader says what to expect.
    void ReportProgress(int permille) { m_nPermille.store(permille, std::memory_order_relaxed); }
    int Progress() const { return m_nPermille.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> m_bCancelled{false};
    std::atomic<int> m_nPermille{0};
};

// Installs `cancel` for the reads on this thread while the scope lives; scopes nest.
class CReadCancelScope {
public:
    explicit CReadCancelScope(std::shared_ptr<CReadCancel> cancel);
    ~CReadCancelScope();
    CReadCancelScope(const CReadCancelScope&) = delete;
    CReadCancelScope& operator=(const CReadCancelScope&) = delete;

private:
    std::shared_ptr<CReadCancel> m_outer;
};

// The request installed on this thread, or null.
std::shared_ptr<CReadCancel> CurrentReadCancel();
