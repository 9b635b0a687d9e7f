#include "platform/base/BandedRelease.h"

#include "platform/base/ProgressHost.h"
#include "platform/base/ProgressPulse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {
constexpr std::size_t kMiB = std::size_t(1) << 20;

class CountingHost : public NullProgressHost {
public:
    void PumpMessages() override { ++pumps; }
    int pumps = 0;
};
}  // namespace

// Under a waiting window the pages inside the block go back band by band, a pump between, with no
// work for a progress bar to count; the bytes around them, which the block shares with its
// pages' neighbours, stay as they were.
TEST(BandedRelease, ReturnsOnlyTheWholeSpansInsideTheBlockWithPumpsBetween)
{
    std::vector<std::uint8_t> buffer(41 * kMiB + 12345, 0xAB);
    const std::size_t head = 777, tail = 555;
    CountingHost host;
    std::size_t work = 0;
    {
        CProgressPulseScope pulse(host);
        pulse.SetWorkListener([&work](std::size_t done) { work += done; });
        SetPulseBandLengthForTests(1);
        ReturnPagesInBands(buffer.data() + head, buffer.size() - head - tail);
        SetPulseBandLengthForTests(0);
    }
    const std::size_t zeros = std::size_t(std::count(buffer.begin(), buffer.end(), 0));
    EXPECT_GE(zeros, 36 * kMiB) << "the spans inside went back";
    EXPECT_GE(host.pumps, 4) << "one pump a band";
    EXPECT_EQ(work, 0u);
    // The zeros are one run, inside the block.
    const auto first = std::find(buffer.begin(), buffer.end(), 0);
    ASSERT_NE(first, buffer.end());
    EXPECT_GE(std::size_t(first - buffer.begin()), head);
    EXPECT_TRUE(std::all_of(first, first + std::ptrdiff_t(zeros), [](std::uint8_t b) { return b == 0; }));
    EXPECT_LE(std::size_t(first - buffer.begin()) + zeros, buffer.size() - tail);
}

TEST(BandedRelease, WithoutAWaitingWindowTheBufferIsOnlyFreed)
{
    std::vector<std::uint8_t> buffer(40 * kMiB, 0xAB);
    ReturnPagesInBands(buffer.data(), buffer.size());
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0), 0);

    ReleaseInBands(buffer);
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(buffer.capacity(), 0u);
}

TEST(BandedRelease, ReleaseEmptiesTheVectorUnderAWindowToo)
{
    std::vector<std::uint16_t> big(20 * kMiB, 7), small(kMiB, 7), empty;
    NullProgressHost host;
    CProgressPulseScope pulse(host);
    ReleaseInBands(big);
    ReleaseInBands(small);
    ReleaseInBands(empty);
    EXPECT_EQ(big.capacity(), 0u);
    EXPECT_EQ(small.capacity(), 0u);
    EXPECT_EQ(empty.capacity(), 0u);
}
