#include "platform/base/ProgressPulse.h"

#include "platform/base/Parallel.h"
#include "platform/base/ProgressHost.h"
#include "platform/base/VectorRegisters.h"
#include "WideRegisters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <utility>
#include <vector>

namespace {
using Bands = std::vector<std::pair<int, int>>;

Bands BandsOf(int first, int last, std::size_t workPerIndex)
{
    Bands bands;
    ForEachPulseBand(first, last, workPerIndex, [&](int start, int end) { bands.emplace_back(start, end); });
    return bands;
}

void ExpectConsecutive(const Bands& bands, int first, int last)
{
    ASSERT_FALSE(bands.empty());
    EXPECT_EQ(bands.front().first, first);
    EXPECT_EQ(bands.back().second, last);
    for (std::size_t i = 1; i < bands.size(); ++i)
        EXPECT_EQ(bands[i].first, bands[i - 1].second);
}
}  // namespace

TEST(ProgressPulse, WithoutAWaitingWindowAPassIsOneBand)
{
    EXPECT_EQ(BandsOf(0, 4000, 6000), (Bands{{0, 4000}}));
    EXPECT_TRUE(BandsOf(5, 5, 6000).empty());
}

TEST(ProgressPulse, AWaitingWindowGetsConsecutiveBandsAndPumps)
{
    NullProgressHost host;
    CProgressPulseScope scope(host);
    const Bands bands = BandsOf(0, 4000, 6000);
    EXPECT_GT(bands.size(), 1u);
    ExpectConsecutive(bands, 0, 4000);
}

TEST(ProgressPulse, SlowBandsNeverShrinkBelowTheirWork)
{
    CPulseBandSizer sizer(6000);
    const int shortest = sizer.Length();
    EXPECT_GT(shortest, 10);  // tens of rows of a 6000-pixel row, never one
    for (int i = 0; i < 20; ++i)
        sizer.Took(std::chrono::seconds(1));
    EXPECT_EQ(sizer.Length(), shortest);
    for (int i = 0; i < 3; ++i)
        sizer.Took(std::chrono::microseconds(100));
    EXPECT_EQ(sizer.Length(), shortest * 8);
    sizer.Took(std::chrono::seconds(1));
    EXPECT_EQ(sizer.Length(), shortest * 4);
}

TEST(ProgressPulse, TestBandsShowWithoutAWindow)
{
    SetPulseBandLengthForTests(3);
    const Bands bands = BandsOf(0, 10, 6000);
    SetPulseBandLengthForTests(0);
    EXPECT_EQ(bands, (Bands{{0, 3}, {3, 6}, {6, 9}, {9, 10}}));
}

namespace {
// A host whose every pump paints, as the real windows do.
class PaintingHost : public NullProgressHost {
public:
    void PumpMessages() override { LeaveUpperVectorHalvesInUse(); }
};

bool UpperHalvesInUse() { return UpperVectorRegistersInUse().value_or(false); }
}  // namespace

// Code built for the baseline instruction set runs up to twice as long while they are in use.
TEST(ProgressPulse, LongWorkGetsTheThreadBackWithTheWideRegistersUpperHalvesFree)
{
    if (!UpperVectorRegistersInUse())
        GTEST_SKIP() << "this processor does not tell which registers are in use";
    LeaveUpperVectorHalvesInUse();
    ASSERT_TRUE(UpperHalvesInUse());
    ClearUpperVectorRegisters();
    EXPECT_FALSE(UpperHalvesInUse());

    PaintingHost host;
    LeaveUpperVectorHalvesInUse();
    CProgressPulseScope scope(host);
    EXPECT_FALSE(UpperHalvesInUse()) << "at the start of the work";

    SetPulseBandLengthForTests(3);  // every pulse pumps
    ProgressPulse();
    EXPECT_FALSE(UpperHalvesInUse()) << "after a pump";

    std::vector<bool> inUseAtBand;
    LeaveUpperVectorHalvesInUse();  // the host repainted its progress strip outside a pulse
    ForEachPulseBand(0, 9, 100, [&](int, int) {
        inUseAtBand.push_back(UpperHalvesInUse());
        LeaveUpperVectorHalvesInUse();
    });
    SetPulseBandLengthForTests(0);
    EXPECT_EQ(inUseAtBand, std::vector<bool>(3, false));
}

// A chunk is one grab from the shared counter: per-pixel loops taking 16 pixels at a time spent
// more time grabbing than working.
TEST(ProgressPulse, ThreadsTakeChunksOfManyPixelsYetEveryThreadGetsSome)
{
    SetWorkerThreadCount(8);
    EXPECT_EQ(ParallelChunk(4000, 6000), 16);                      // rows of a wide picture
    EXPECT_GE(ParallelChunk(24'000'000, 1), 1 << 16);              // single pixels
    EXPECT_EQ(ParallelChunk(64, 6000 * 4000 / 64), 2);             // tiles: four chunks a thread
    EXPECT_EQ(ParallelChunk(3, 6000), 1);
    SetWorkerThreadCount(0);
}
