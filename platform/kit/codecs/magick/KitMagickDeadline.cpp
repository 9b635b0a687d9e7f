#include "platform/kit/codecs/magick/KitMagickDeadline.h"

#include <magick/api.h>

#include <algorithm>
#include <ctime>
#include <limits>

#include "platform/kit/codecs/magick/KitMagick.h"

namespace {

constexpr double kNone = std::numeric_limits<double>::infinity();

// The innermost deadline armed on this thread, in seconds of its CPU clock.
thread_local double t_deadline = kNone;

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
    return ThreadCpuSeconds() > t_deadline ? MagickFail : MagickPass;
}

}  // namespace

KitMagickDeadline::KitMagickDeadline(double cpuSeconds)
    : m_lock(DeadlineMutex()), m_outer(t_deadline), m_deadline(std::min(t_deadline, ThreadCpuSeconds() + cpuSeconds))
{
    KitInitialiseMagick();
    m_outerThreads = GetMagickResourceLimit(ThreadsResource);
    SetMagickResourceLimit(ThreadsResource, 1);
    t_deadline = m_deadline;
}

KitMagickDeadline::~KitMagickDeadline()
{
    SetMagickResourceLimit(ThreadsResource, m_outerThreads);
    t_deadline = m_outer;
}

bool KitMagickDeadline::Passed() const
{
    return ThreadCpuSeconds() > m_deadline;
}

void KitMagickDeadline::InstallMonitor()
{
    SetMonitorHandler(Monitor);
}
