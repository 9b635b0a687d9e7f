#include "platform/base/ProgressPulse.h"

#include "platform/base/ProgressHost.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {
// Often enough that a 10 ms event-loop timer never waits long; rarely enough to cost nothing.
constexpr auto kPumpInterval = std::chrono::milliseconds(20);
// The first band: a quarter of a million pixels, a millisecond or two of light per-pixel work
// (a busy machine or heavy work then shrinks the bands, fast work grows them).
constexpr std::size_t kBandWork = std::size_t(1) << 18;
// Bands aim between these durations.
constexpr auto kShortBand = std::chrono::milliseconds(8);
constexpr auto kLongBand = std::chrono::milliseconds(30);
constexpr int kLongestBand = 1 << 20;

thread_local CProgressPulseScope* t_pScope = nullptr;
int g_nTestBandLength = 0;

bool InParallelSection()
{
#ifdef _OPENMP
    return omp_in_parallel() != 0;
#else
    return false;
#endif
}
}  // namespace

CProgressPulseScope::CProgressPulseScope(IProgressHost& host)
    : m_host(host), m_pOuter(t_pScope), m_lastPump(std::chrono::steady_clock::now())
{
    t_pScope = this;
}

CProgressPulseScope::~CProgressPulseScope() { t_pScope = m_pOuter; }

void CProgressPulseScope::Pulse()
{
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastPump < kPumpInterval && g_nTestBandLength == 0)
        return;
    m_host.PumpMessages();
    m_lastPump = std::chrono::steady_clock::now();
}

void ProgressPulse()
{
    if (t_pScope && !InParallelSection())
        t_pScope->Pulse();
}

void SetPulseBandLengthForTests(int length) { g_nTestBandLength = std::max(length, 0); }

int PulseBandLength(std::size_t workPerIndex)
{
    if (g_nTestBandLength > 0)
        return g_nTestBandLength;
    const std::size_t band = kBandWork / std::max<std::size_t>(workPerIndex, 1);
    return int(std::clamp<std::size_t>(band, 1, kLongestBand));
}

int NextPulseBandLength(int length, std::chrono::steady_clock::duration took)
{
    if (g_nTestBandLength > 0)
        return g_nTestBandLength;
    if (took > kLongBand)
        return std::max(1, length / 2);
    if (took < kShortBand)
        return std::min(kLongestBand, length * 2);
    return length;
}
