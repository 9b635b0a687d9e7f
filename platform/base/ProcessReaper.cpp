#include "platform/base/ProcessReaper.h"

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sys/wait.h>
#include <thread>

namespace {
void WaitFor(int pid)
{
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

class CProcessReaper {
public:
    static CProcessReaper& Shared()
    {
        static CProcessReaper* reaper = new CProcessReaper;  // never destroyed: its thread runs to the end
        return *reaper;
    }

    void Add(int pid)
    {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_pids.push_back(pid);
        }
        m_added.notify_one();
    }

private:
    CProcessReaper()
    {
        std::thread([this] { Run(); }).detach();
    }

    void Run()
    {
        for (;;) {
            std::unique_lock<std::mutex> hold(m_lock);
            m_added.wait(hold, [this] { return !m_pids.empty(); });
            const int pid = m_pids.front();
            m_pids.pop_front();
            hold.unlock();
            WaitFor(pid);
        }
    }

    std::mutex m_lock;
    std::condition_variable m_added;
    std::deque<int> m_pids;
};
}  // namespace

void ReapLater(int pid)
{
    if (pid <= 0)
        return;
    try {
        CProcessReaper::Shared().Add(pid);
    } catch (...) {
        // No thread or no memory to spare: reaped here, as it always was (this runs in
        // destructors, which must not throw).
        WaitFor(pid);
    }
}
