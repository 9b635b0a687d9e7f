/*
 * Turns work reported per stage into a bar position: AddWork fills the current stage only up to
 * its size, EndStage banks the whole size, and Position scales banked plus current work to the
 * range.
 */
#include "platform/base/ProgressStages.h"

#include <algorithm>
#include <numeric>
#include <utility>

CProgressStages::CProgressStages(int range, std::vector<std::size_t> stageWork)
    : m_nRange(std::max(range, 0)), m_stageWork(std::move(stageWork))
{
    // A stage that reports nothing still takes its step when it ends.
    for (std::size_t& work : m_stageWork)
        work = std::max<std::size_t>(work, 1);
    m_totalWork = std::accumulate(m_stageWork.begin(), m_stageWork.end(), std::size_t(0));
}

void CProgressStages::AddWork(std::size_t work)
{
    if (m_nStage < m_stageWork.size())
        m_stageDone = std::min(m_stageWork[m_nStage], m_stageDone + work);
}

void CProgressStages::EndStage()
{
    if (m_nStage >= m_stageWork.size())
        return;
    m_endedWork += m_stageWork[m_nStage];
    m_stageDone = 0;
    ++m_nStage;
}

int CProgressStages::Position() const
{
    if (m_totalWork == 0)
        return m_nRange;
    // Stages of 100 and 300 with range 1000: after the first ends and 150 more, 250/400 gives 625.
    const double done = double(m_endedWork + m_stageDone) / double(m_totalWork);
    return int(done * m_nRange);
}
