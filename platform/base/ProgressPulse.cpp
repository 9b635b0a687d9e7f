#include "platform/base/ProgressPulse.h"

#include "platform/base/Parallel.h"
#include "platform/base/ProgressHost.h"
#include "platform/base/VectorRegisters.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {
// Often enough that a 10 ms event-loop timer never waits long; rarely enough to cost nothing.
constexpr auto kPumpInterval = std::chrono::milliseconds(20);
// The first and shortest band: a million pixels a worker thread. Each thread's share of a
// float plane then spans whole huge pages; threads that first touch one huge page together
// each clear a copy of it, and smaller bands doubled the time of a render that way.
constexpr std::size_t kBandWorkPerThread = std::size_t(1) << 20;
// Bands grow while shorter than this and shrink (down to the first band) while longer than the other:
// the window then repaints several times a second even under heavy work.
constexpr auto kShortBand = std::chrono::milliseconds(15);
constexpr auto kLongBand = std::chrono::milliseconds(60);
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
    ClearUpperVectorRegisters();  // the work begins in an event handler, after painting
}

CProgressPulseScope::~CProgressPulseScope() { t_pScope = m_pOuter; }

void CProgressPulseScope::Pulse()
{
    // Also after the host's own calls since the last pulse (a progress strip repainted).
    ClearUpperVectorRegisters();
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastPump < kPumpInterval && g_nTestBandLength == 0)
        return;
    m_host.PumpMessages();
    ClearUpperVectorRegisters();
    m_lastPump = std::chrono::steady_clock::now();
}

void ProgressPulse()
{
    if (t_pScope && !InParallelSection())
        t_pScope->Pulse();
}

int ParallelChunk(int count, std::size_t workPerIndex)
{
    constexpr std::size_t kChunkWork = std::size_t(1) << 16;
    constexpr std::size_t kRowChunk = 16;
    constexpr int kChunksPerThread = 4;
    const std::size_t byWork = std::max(kChunkWork / std::max<std::size_t>(workPerIndex, 1), kRowChunk);
    const int fair = std::max(count / (kChunksPerThread * std::max(GetWorkerThreadCount(), 1)), 1);
    return int(std::min(byWork, std::size_t(fair)));
}

void SetPulseBandLengthForTests(int length) { g_nTestBandLength = std::max(length, 0); }

bool PulseBandsWanted() { return g_nTestBandLength > 0 || (t_pScope && !InParallelSection()); }

CPulseBandSizer::CPulseBandSizer(std::size_t workPerIndex)
{
    const std::size_t work = kBandWorkPerThread * std::size_t(std::max(GetWorkerThreadCount(), 1));
    const std::size_t shortest = work / std::max<std::size_t>(workPerIndex, 1);
    m_nShortest = g_nTestBandLength > 0 ? g_nTestBandLength : int(std::clamp<std::size_t>(shortest, 1, kLongestBand));
    m_nLength = m_nShortest;
}

void CPulseBandSizer::Took(std::chrono::steady_clock::duration took)
{
    if (g_nTestBandLength > 0)
        return;
    if (took < kShortBand)
        m_nLength = std::min(kLongestBand, m_nLength * 2);
    else if (took > kLongBand)
        m_nLength = std::max(m_nShortest, m_nLength / 2);
}
