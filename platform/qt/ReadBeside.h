#pragma once
// Reads a file on a worker thread beside the window, so that the window paints meanwhile. One
// read at a time per object: a new Start raises the cancel of the read before it (its own
// CReadCancel, which the reader takes) and drops its result, so the newest request wins; the
// superseded read is left to end on its worker, never waited for. While a read of the object is
// still running (cancelled or not), a new request starts only once the requests have settled
// (kSettleMs): a user moving fast across costly files starts no read for the files passed over.
// The result comes back on the object's thread through a queued call, and only there does `done`
// run; nothing on the worker may touch a widget. A read still running when the object goes
// finishes alone, holding only its own data, and its result is dropped. On the worker the
// readers' message boxes are silent: a read beside the window reports through its result.

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class CReadCancel;

class CReadBeside {
public:
    CReadBeside();
    ~CReadBeside();
    CReadBeside(const CReadBeside&) = delete;
    CReadBeside& operator=(const CReadBeside&) = delete;

    // read fills a default-constructed Result on the worker; done gets it here afterwards,
    // unless a newer Start or a Cancel came first. A read that runs out of memory hands over a
    // default-constructed Result, as does one that throws.
    template <class Result>
    void Start(std::function<void(Result&)> read, std::function<void(Result&)> done)
    {
        StartErased([read = std::move(read), done = std::move(done)]() -> std::function<void()> {
            auto result = std::make_shared<Result>();
            try {
                read(*result);
            } catch (...) {  // out of memory, or any reader's throw: a read that gave nothing
                result = std::make_shared<Result>();
            }
            return [result, done] { done(*result); };
        });
    }
    // Asks the running read to stop and drops its result.
    void Cancel();
    // A read was started and its result has not come back yet.
    bool IsBusy() const { return m_bBusy; }
    // Thousandths of the running read done, as far as its reader can tell (0 when it can't).
    int Progress() const;
    // Reads of every object still running on their workers, cancelled ones included; a read
    // leaves the count only after its result, if any, was posted.
    static int RunningReads();

private:
    struct Mailbox;

    // How long a request that supersedes a running read waits for the selection to settle.
    static constexpr int kSettleMs = 120;

    void StartErased(std::function<std::function<void()>()> read);
    void Launch(const std::shared_ptr<CReadCancel>& cancel, std::function<std::function<void()>()> read);
    void LaunchSettled();
    void Deliver(const std::shared_ptr<CReadCancel>& cancel, const std::function<void()>& deliver);

    QObject m_context;  // queued results arrive through it; they die with it
    QTimer m_settle;
    std::function<void()> m_settling;  // the request waiting for the selection to settle
    std::shared_ptr<CReadCancel> m_launched;  // the last read sent to a worker, maybe still running
    std::shared_ptr<Mailbox> m_mailbox;
    std::shared_ptr<CReadCancel> m_cancel;  // the running read's own: raised by whoever supersedes it
    bool m_bBusy = false;
};
