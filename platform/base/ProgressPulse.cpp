#include "platform/base/ProgressPulse.h"

#include "platform/base/Parallel.h"
#include "platform/base/ProgressHost.h"
#include "platform/base/VectorRegisters.h"

#include <utility>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {
// Often enough that a 10 ms event-loop timer never waits long; rarely enough to cost nothing.
constexpr auto kPumpInterval = std::chrono::milliseconds(20);
// The first band: on a quiet machine a millisecond or two of per-pixel work, and well under the
// band time even with a third of the cores to run on.
constexpr std::size_t kFirstBandWork = std::size_t(1) << 21;
// The shortest band: below this a band's parallel section costs more than its work.
constexpr std::size_t kShortestBandWork = std::size_t(1) << 16;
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

void CProgressPulseScope::SetWorkListener(std::function<void(std::size_t)> listener)
{
    m_workListener = std::move(listener);
}

void CProgressPulseScope::WorkDone(std::size_t work)
{
    if (m_workListener)
        m_workListener(work);
}

void ProgressPulse()
{
    if (t_pScope && !InParallelSection())
        t_pScope->Pulse();
}

void ProgressPulse(std::size_t work)
{
    if (!t_pScope || InParallelSection())
        return;
    t_pScope->WorkDone(work);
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

namespace {
int IndicesFor(std::size_t work, std::size_t workPerIndex)
{
    return int(std::clamp<std::size_t>(work / std::max<std::size_t>(workPerIndex, 1), 1, kLongestBand));
}
}  // namespace

CPulseBandSizer::CPulseBandSizer(std::size_t workPerIndex)
    : m_nShortest(IndicesFor(kShortestBandWork, workPerIndex)), m_nLength(IndicesFor(kFirstBandWork, workPerIndex))
{
    if (g_nTestBandLength > 0)
        m_nShortest = m_nLength = g_nTestBandLength;
}

void CPulseBandSizer::Took(int indices, std::chrono::steady_clock::duration took)
{
    if (g_nTestBandLength > 0 || indices < 1)
        return;
    const double most = double(std::min(kLongestBand, indices * kMostGrowth));
    const double tookTicks = double(std::max<std::chrono::steady_clock::rep>(took.count(), 0));
    const double wantedTicks = double(std::chrono::duration_cast<std::chrono::steady_clock::duration>(kBandTime).count());
    // A band too quick for the clock to see grows by the most.
    const double wanted = tookTicks > 0 ? std::min(most, indices * wantedTicks / tookTicks) : most;
    m_nLength = std::max(m_nShortest, int(wanted));
}
