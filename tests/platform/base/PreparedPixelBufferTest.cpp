#include "platform/base/PreparedPixelBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {
constexpr std::size_t kMiB = std::size_t(1) << 20;

// Steps until nothing is left, and how many it took.
int PrepareAll(CPreparedPixelBuffer& prepared)
{
    int steps = 1;
    while (prepared.PrepareSome())
        ++steps;
    return steps;
}
}  // namespace

TEST(PreparedPixelBuffer, MakesTheAskedBytesReadyInStepsAndNoMoreThanItsBound)
{
    CPreparedPixelBuffer small;
    ASSERT_TRUE(small.Begin(16 * kMiB, 10 * kMiB));
    EXPECT_FALSE(small.Begin(16 * kMiB, 10 * kMiB));  // once only
    EXPECT_EQ(PrepareAll(small), 3);
    std::size_t ready = 0;
    PixelBuffer claimed = small.Claim(12 * kMiB, ready);
    ASSERT_TRUE(claimed);
    EXPECT_EQ(ready, 10 * kMiB);
    std::memset(claimed.get(), 7, 12 * kMiB);  // all of it is the caller's

    // A very large picture is not held twice while it decodes: only the bound is made ready.
    CPreparedPixelBuffer large;
    ASSERT_TRUE(large.Begin(CPreparedPixelBuffer::kMaxReady + 64 * kMiB, CPreparedPixelBuffer::kMaxReady + 32 * kMiB));
    PrepareAll(large);
    ASSERT_TRUE(large.Claim(CPreparedPixelBuffer::kMaxReady + 32 * kMiB, ready));
    EXPECT_EQ(ready, CPreparedPixelBuffer::kMaxReady);
}

// The room serves a picture that fills half of it or more (24 bits where 32 were foreseen), and
// only once; anything else gets storage of its own.
TEST(PreparedPixelBuffer, ServesOnlyAPictureItHoldsWithoutMuchToSpare)
{
    const struct {
        std::size_t bytes;
        bool served;
    } kCases[] = {{3 * kMiB, true}, {4 * kMiB, true}, {2 * kMiB, true}, {4 * kMiB + 1, false}, {2 * kMiB - 1, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.bytes);
        CPreparedPixelBuffer prepared;
        ASSERT_TRUE(prepared.Begin(4 * kMiB, 3 * kMiB));
        PrepareAll(prepared);
        std::size_t ready = 99;
        EXPECT_EQ(bool(prepared.Claim(c.bytes, ready)), c.served);
        EXPECT_EQ(ready, c.served ? std::min(c.bytes, 3 * kMiB) : 0);
        EXPECT_FALSE(prepared.Claim(c.bytes, ready));  // given away or given back
    }
    CPreparedPixelBuffer never;
    std::size_t ready = 99;
    EXPECT_FALSE(never.Claim(kMiB, ready));
    EXPECT_EQ(ready, 0u);
}
