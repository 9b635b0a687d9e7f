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

Bands BandsOf(int first, int last, PulseWork workPerIndex)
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

// A window showing how far the work is hears each band's pixels, before the band's pump, and
// all of them add up to the pass.
TEST(ProgressPulse, AWorkListenerHearsEveryBandsPixelsBeforeItsPump)
{
    struct CountingHost : NullProgressHost {
        void PumpMessages() override { ++pumps; }
        int pumps = 0;
    } host;
    CProgressPulseScope scope(host);
    SetPulseBandLengthForTests(7);
    std::vector<std::pair<std::size_t, int>> heard;  // the work, and the pumps before it
    scope.SetWorkListener([&](std::size_t work) { heard.emplace_back(work, host.pumps); });
    const Bands bands = BandsOf(0, 100, 300);
    SetPulseBandLengthForTests(0);
    ASSERT_EQ(heard.size(), bands.size());
    std::size_t total = 0;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].first, std::size_t(bands[i].second - bands[i].first) * 300);
        EXPECT_EQ(heard[i].second, int(i)) << "band " << i << " was heard after its own pump";
        total += heard[i].first;
    }
    EXPECT_EQ(total, 100u * 300u);
    EXPECT_EQ(host.pumps, int(bands.size()));
}

// A pass that costs more than its pixels (many taps, fresh memory) starts with a band as short as
// its cost says, while a window counting the work hears its pixels.
TEST(ProgressPulse, BandsAreSizedByTheCostAndTheListenerHearsThePixels)
{
    NullProgressHost host;
    CProgressPulseScope scope(host);
    std::size_t heard = 0;
    scope.SetWorkListener([&](std::size_t work) { heard += work; });
    const Bands plain = BandsOf(0, 100000, PulseWork(1000));
    EXPECT_EQ(heard, 100000u * 1000u);
    heard = 0;
    const Bands costly = BandsOf(0, 100000, PulseWork(1000, 16000));
    EXPECT_EQ(heard, 100000u * 1000u);
    ExpectConsecutive(costly, 0, 100000);
    EXPECT_EQ(plain.front().second, CPulseBandSizer(1000).Length());
    EXPECT_EQ(costly.front().second, CPulseBandSizer(16000).Length());
    EXPECT_LT(costly.front().second * 8, plain.front().second);
}

namespace {
using std::chrono::milliseconds;
constexpr auto kBandTime = CPulseBandSizer::kBandTime;
constexpr int kWideRow = 12000;

// The band after one of `indices` rows of a wide picture that took `took`.
int NextLength(int indices, std::chrono::steady_clock::duration took)
{
    CPulseBandSizer sizer(kWideRow);
    sizer.Took(indices, took);
    return sizer.Length();
}
}  // namespace

TEST(ProgressPulse, EachBandIsSizedToRunForTheBandTimeAtTheSpeedOfTheOneBefore)
{
    struct Case {
        const char* what;
        int indices;
        std::chrono::steady_clock::duration took;
        int next;
    };
    const Case cases[] = {
        {"on time", 100, kBandTime, 100},
        {"four times too long", 400, kBandTime * 4, 100},
        {"ten times too long", 1000, kBandTime * 10, 100},
        {"half the time", 100, kBandTime / 2, 200},
        {"a partial band counts its own rows", 30, kBandTime / 2, 60},
        {"quick: grows by the most", 100, kBandTime / 100, 100 * CPulseBandSizer::kMostGrowth},
        {"too quick for the clock", 100, std::chrono::steady_clock::duration::zero(),
         100 * CPulseBandSizer::kMostGrowth},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextLength(c.indices, c.took), c.next) << c.what;
}

TEST(ProgressPulse, TheFirstBandIsShortAndSlowBandsShrinkToAFewRowsNotSlivers)
{
    SetWorkerThreadCount(8);
    const int first = CPulseBandSizer(kWideRow).Length();
    SetWorkerThreadCount(64);
    EXPECT_EQ(CPulseBandSizer(kWideRow).Length(), first) << "a busy machine runs many threads no quicker";
    SetWorkerThreadCount(0);
    EXPECT_GE(first, 64);    // a millisecond or two of work, not a sliver
    EXPECT_LE(first, 400);   // under four million pixels: short at a third of the cores

    CPulseBandSizer sizer(kWideRow);
    for (int i = 0; i < 5; ++i)
        sizer.Took(sizer.Length(), std::chrono::seconds(2));
    EXPECT_GE(sizer.Length(), 2);
    EXPECT_LE(sizer.Length(), 8);
    sizer.Took(sizer.Length(), kBandTime / 2);
    EXPECT_GT(sizer.Length(), 2);  // and grow back from there
}

TEST(ProgressPulse, BandsOfTilesAndSinglePixelsStaySane)
{
    CPulseBandSizer tiles(std::size_t(1) << 24);  // each index bigger than the first band
    EXPECT_EQ(tiles.Length(), 1);
    tiles.Took(1, std::chrono::seconds(5));
    EXPECT_EQ(tiles.Length(), 1);

    CPulseBandSizer pixels(1);
    for (int i = 0; i < 20; ++i)
        pixels.Took(pixels.Length(), milliseconds(0));
    EXPECT_EQ(pixels.Length(), 1 << 20) << "capped";
    pixels.Took(pixels.Length(), std::chrono::hours(1));
    EXPECT_GE(pixels.Length(), 1 << 14) << "a few rows of pixels at least";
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
