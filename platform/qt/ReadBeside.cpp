#include "platform/qt/ReadBeside.h"

#include "platform/base/MessageBox.h"
#include "platform/base/ReadCancel.h"

#include <QThreadPool>

#include <functional>
#include <mutex>
#include <utility>
#include <set>

namespace {
// Every read beside the window starts at once on a thread of its own: a read that is no longer
// wanted, and whose library has not reached its next cancel point yet, never keeps the next
// selection waiting behind it. At exit every read still running is cancelled, so the program
// waits for none beyond its cancel.
class CReadPool {
public:
    CReadPool() { m_pool.setMaxThreadCount(kMaxThreads); }
    ~CReadPool()
    {
        {
            const std::lock_guard lock(m_mutex);
            for (const auto& cancel : m_running)
                cancel->Cancel();
        }
        m_pool.waitForDone();
    }
    // Runs read on a worker, cancel known to the pool from now until the read ends.
    void Start(std::shared_ptr<CReadCancel> cancel, std::function<void()> read)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_running.insert(cancel);
        }
        m_pool.start([this, cancel = std::move(cancel), read = std::move(read)] {
            read();
            const std::lock_guard lock(m_mutex);
            m_running.erase(cancel);
        });
    }
    bool IsRunning(const std::shared_ptr<CReadCancel>& cancel)
    {
        const std::lock_guard lock(m_mutex);
        return m_running.count(cancel) > 0;
    }
    int Running()
    {
        const std::lock_guard lock(m_mutex);
        return int(m_running.size());
    }

private:
    // Far more than a user can supersede before the cancels take: only a bound against runaway.
    static constexpr int kMaxThreads = 256;

    QThreadPool m_pool;
    std::mutex m_mutex;
    std::set<std::shared_ptr<CReadCancel>> m_running;
};

CReadPool& ReadPool()
{
    static CReadPool pool;
    return pool;
}
}  // namespace

// What the worker shares with the object: where to post, cleared when the object goes.
struct CReadBeside::Mailbox {
    std::mutex mutex;
    CReadBeside* owner = nullptr;
};

CReadBeside::CReadBeside() : m_mailbox(std::make_shared<Mailbox>())
{
    m_mailbox->owner = this;
    m_settle.setSingleShot(true);
    QObject::connect(&m_settle, &QTimer::timeout, &m_context, [this] { LaunchSettled(); });
}

CReadBeside::~CReadBeside()
{
    Cancel();
    const std::lock_guard lock(m_mailbox->mutex);
    m_mailbox->owner = nullptr;
}

int CReadBeside::Progress() const
{
    return m_cancel ? m_cancel->Progress() : 0;
}

int CReadBeside::RunningReads()
{
    return ReadPool().Running();
}

void CReadBeside::Cancel()
{
    if (m_cancel)
        m_cancel->Cancel();
    m_cancel.reset();
    m_settle.stop();
    m_settling = nullptr;
    m_bBusy = false;
}

void CReadBeside::StartErased(std::function<std::function<void()>()> read)
{
    // A request that supersedes a read still running comes from a user moving on quickly (arrow
    // keys held across a folder): it waits for the selection to settle, so that the files passed
    // over are never read at all. Otherwise the read starts at once.
    const bool movingOn = m_settle.isActive() || (m_launched && ReadPool().IsRunning(m_launched));
    Cancel();
    m_cancel = std::make_shared<CReadCancel>();
    m_bBusy = true;
    if (!movingOn) {
        Launch(m_cancel, std::move(read));
        return;
    }
    m_settling = [this, cancel = m_cancel, read = std::move(read)]() mutable { Launch(cancel, std::move(read)); };
    m_settle.start(kSettleMs);
}

void CReadBeside::LaunchSettled()
{
    if (auto launch = std::exchange(m_settling, nullptr))
        launch();
}

void CReadBeside::Launch(const std::shared_ptr<CReadCancel>& cancel, std::function<std::function<void()>()> read)
{
    m_launched = cancel;
    ReadPool().Start(cancel, [mailbox = m_mailbox, cancel, read = std::move(read)] {
        if (cancel->Cancelled())
            return;  // superseded before it began
        std::function<void()> deliver;
        {
            const CReadCancelScope scope(cancel);
            MessageBoxHandler outer = SetThreadMessageBoxHandler(
                [](const std::string&, unsigned type) { return DefaultMessageBoxAnswer(type); });
            deliver = read();
            SetThreadMessageBoxHandler(std::move(outer));
        }
        const std::lock_guard lock(mailbox->mutex);
        if (CReadBeside* owner = mailbox->owner; owner && !cancel->Cancelled())
            QMetaObject::invokeMethod(
                &owner->m_context, [owner, cancel, deliver] { owner->Deliver(cancel, deliver); },
                Qt::QueuedConnection);
    });
}

void CReadBeside::Deliver(const std::shared_ptr<CReadCancel>& cancel, const std::function<void()>& deliver)
{
    // A result that was on its way when a newer request or a Cancel came is never shown: that
    // request raised this read's cancel here, on this thread, before the result arrived.
    if (cancel != m_cancel || cancel->Cancelled())
        return;
    m_bBusy = false;
    m_cancel.reset();
    deliver();
}
