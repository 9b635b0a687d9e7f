#pragma once
// Where a progress bar stands during work done in stages of known size (in pixels of work, as
// the banded kernels report them): each stage owns a share of the bar in proportion to its size,
// and the work done inside a stage moves the bar across that share only. A stage that does more
// than it was sized for waits at its share's end; ending a stage moves the bar to that end,
// however little it reported. The bar never moves back.

#include <cstddef>
#include <vector>

class CProgressStages {
public:
    CProgressStages(int range, std::vector<std::size_t> stageWork);

    void AddWork(std::size_t work);
    void EndStage();
    // 0 .. range.
    int Position() const;

private:
    int m_nRange;
    std::vector<std::size_t> m_stageWork;
    std::size_t m_totalWork = 0;
    std::size_t m_nStage = 0;
    std::size_t m_endedWork = 0;
    std::size_t m_stageDone = 0;
};
