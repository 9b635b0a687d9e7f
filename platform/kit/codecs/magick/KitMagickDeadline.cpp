#include "platform/kit/codecs/magick/KitMagickDeadline.h"

#include <magick/api.h>

#include <algorithm>
#include <ctime>
#include <limits>

namespace {

constexpr double kNone = std::numeric_limits<double>::infinity();

// The armed deadline of this thread in seconds of its CPU clock, and whether it has passed.
thread_local double t_deadline = kNone;
thread_local bool t_passed = false;

std::recursive_mutex& DeadlineMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Called by the library as it works; failing stops the work in hand, which then fails.
MagickPassFail Monitor(const char*, const magick_int64_t, const magick_uint64_t, ExceptionInfo*)
{
    if (t_deadline == kNone)
        return MagickPass;  // another thread's work, or none armed
    if (!t_passed && ThreadCpuSeconds() > t_deadline)
        t_passed = true;
    return t_passed ? MagickFail : MagickPass;
}

}  // namespace

KitMagickDeadline::KitMagickDeadline(double cpuSeconds)
    : m_lock(DeadlineMutex()), m_outerDeadline(t_deadline), m_outerPassed(t_passed),
      m_outerThreads(GetMagickResourceLimit(ThreadsResource))
{
    t_deadline = std::min(t_deadline, ThreadCpuSeconds() + cpuSeconds);
    SetMagickResourceLimit(ThreadsResource, 1);
}

KitMagickDeadline::~KitMagickDeadline()
{
    SetMagickResourceLimit(ThreadsResource, m_outerThreads);
    t_deadline = m_outerDeadline;
    t_passed = m_outerPassed;
}

bool KitMagickDeadline::Passed() const
{
    return t_passed;
}

void KitMagickDeadline::InstallMonitor()
{
    SetMonitorHandler(Monitor);
}
