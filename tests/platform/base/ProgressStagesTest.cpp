/*
 * Checks how CProgressStages turns the work reported in each stage into a bar position over a
 * given range. A stage's share is its pixels over the total: with {100, 200, 100} on 1000 the
 * shares are 250, 500 and 250. So 60 + 40 pixels into the middle stage gives 250 + 250 = 500. Work
 * past a stage's size stops at that stage's end, and stages of zero pixels split the range evenly.
 */
#include "platform/base/ProgressStages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// One step of the work: pixels done in the stage under way, or (-1) the stage's end.
constexpr long kEnd = -1;

// Applies the steps in order, with kEnd closing the stage under way, and reads the bar once at the
// end.
int PositionAfter(int range, const std::vector<std::size_t>& stages, const std::vector<long>& steps)
{
    CProgressStages progress(range, stages);
    for (long step : steps) {
        if (step == kEnd)
            progress.EndStage();
        else
            progress.AddWork(std::size_t(step));
    }
    return progress.Position();
}
}  // namespace

TEST(ProgressStages, EachStageMovesTheBarAcrossItsOwnShare)
{
    struct Case {
        std::string what;
        std::vector<std::size_t> stages;
        std::vector<long> steps;
        int position;
    };
    const std::vector<Case> cases = {
        {"nothing done", {100, 200, 100}, {}, 0},
        {"half the first stage", {100, 200, 100}, {50}, 125},
        {"half the middle stage", {100, 200, 100}, {kEnd, 60, 40}, 500},
        {"a stage doing more than its size waits at its end", {100, 200, 100}, {kEnd, 900}, 750},
        {"more work does not spill into the next stage", {100, 200, 100}, {kEnd, 900, kEnd}, 750},
        {"an ended stage that reported nothing takes its share", {100, 200, 100}, {kEnd, kEnd}, 750},
        {"every stage ended", {100, 200, 100}, {kEnd, kEnd, kEnd}, 1000},
        {"ends past the last stage change nothing", {100, 200, 100}, {kEnd, kEnd, kEnd, kEnd, 50}, 1000},
        {"a stage of no pixels still takes a step", {0, 0}, {kEnd}, 500},
        {"no stages at all", {}, {kEnd}, 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PositionAfter(1000, c.stages, c.steps), c.position) << c.what;
}

TEST(ProgressStages, TheBarNeverMovesBack)
{
    CProgressStages progress(1000, {10, 1000000});
    int last = 0;
    for (int i = 0; i < 30; ++i) {
        if (i == 3)
            progress.EndStage();
        // The first stage holds 10 pixels, so its share is almost nothing, and the first three
        // rounds hold at its end. After it ends, each 5000 of a million pixels moves the bar about
        // five.
        progress.AddWork(5000);
        EXPECT_GE(progress.Position(), last);
        last = progress.Position();
    }
    EXPECT_GT(last, 10);
}
