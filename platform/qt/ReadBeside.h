#pragma once
// Reads a file on a worker thread beside the window, so that the window paints meanwhile. One
// read at a time per object: a new Start raises the cancel of the read before it (its own
// CReadCancel, which the reader takes) and drops its result, so the newest request wins; the
// superseded read is left to end on its worker, never waited for. The result
// comes back on the object's thread through a queued call, and only there does `done` run;
// nothing on the worker may touch a widget. A read still running when the object goes finishes
// alone, holding only its own data, and its result is dropped. On the worker the readers' message
// boxes are silent: a read beside the window reports through its result.

#include <QObject>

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

    void StartErased(std::function<std::function<void()>()> read);
    void Deliver(const std::shared_ptr<CReadCancel>& cancel, const std::function<void()>& deliver);

    QObject m_context;  // queued results arrive through it; they die with it
    std::shared_ptr<Mailbox> m_mailbox;
    std::shared_ptr<CReadCancel> m_cancel;  // the running read's own: raised by whoever supersedes it
    bool m_bBusy = false;
};
