/*
 * Checks the random point generators for the curve and hue-shift dialogs, and the range of the
 * default generator. Each case feeds a scripted UnitRandom that replays a fixed list, so every
 * expected coordinate can be traced to the draw it came from. The draws are taken in the order x1,
 * a, x2, b.
 */
#include "tonemap/dialogcore/RandomCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
// Returns a generator that cycles through values. The counter sits behind a shared_ptr, so copies
// of the lambda advance one shared position. The modulo starts the list again after its last
// value.
UnitRandom Sequence(std::vector<float> values)
{
    auto next = std::make_shared<std::size_t>(0);
    return [values, next]() { return values[(*next)++ % values.size()]; };
}
}  // namespace

// Draws already far enough apart are used as drawn; close ones move apart, wrapping past 1.
TEST(RandomCurvesTest, CurvePointsKeepTheirGap)
{
    // Case three gives the second point 0.5 + 0.3 = 0.8, because 0.6 is too close to 0.5. Case
    // five gives 0.75 + 0.3 = 1.05, which wraps to 0.05.
    const struct {
        std::vector<float> draws;  // x1, a, x2, b
        float x1, x2;
    } cases[] = {
        {{0.1f, 0.5f, 0.6f, 0.5f}, 0.1f, 0.6f},
        {{0.6f, 0.5f, 0.1f, 0.5f}, 0.6f, 0.1f},
        {{0.5f, 0.5f, 0.6f, 0.5f}, 0.5f, 0.8f},
        {{0.9f, 0.5f, 0.8f, 0.5f}, 0.8f, 0.1f},
        {{0.75f, 0.5f, 0.75f, 0.5f}, 0.75f, 0.05f},
    };
    for (const auto& c : cases) {
        const RandomPointPair pair = RandomCurvePoints(Sequence(c.draws));
        EXPECT_NEAR(pair.first.x, c.x1, 1e-6);
        EXPECT_NEAR(pair.second.x, c.x2, 1e-6);
        // a = b = 0.5 puts the points on the identity line.
        EXPECT_NEAR(pair.first.y, pair.first.x, 1e-6);
        EXPECT_NEAR(pair.second.y, pair.second.x, 1e-6);
    }
}

TEST(RandomCurvesTest, CurveYIsClampedAndDrawnInOrder)
{
    // The first draw, 0.95, with a = 1.0 puts y above 1, so it is clamped. The later draws, 0.05
    // and 0.0, give a second y of exactly 0.
    const RandomPointPair pair = RandomCurvePoints(Sequence({0.95f, 1.0f, 0.05f, 0.0f}));
    EXPECT_FLOAT_EQ(pair.first.y, 1.0f);  // (1 - 0.5) / 3 + 0.95 above 1
    EXPECT_FLOAT_EQ(pair.second.y, 0.0f);
}

TEST(RandomCurvesTest, HuePointsStayAboveOneTenthAndApart)
{
    // An x draw of 0 is raised to the 0.1 floor, while the x draw of 1.0 is kept as drawn.
    const RandomPointPair far = RandomHueShiftPoints(Sequence({0.0f, 0.3f, 1.0f, 0.5f}));
    EXPECT_NEAR(far.first.x, 0.1, 1e-6);
    EXPECT_NEAR(far.second.x, 1.0, 1e-6);
    EXPECT_NEAR(far.second.y, 0.3, 1e-6);
    // Both x draws are 0.5, so the pair is spread to a 0.2 gap rather than kept equal.
    const RandomPointPair close = RandomHueShiftPoints(Sequence({0.5f, 0.3f, 0.5f, 1.0f}));
    EXPECT_NEAR(close.second.x - close.first.x, 0.2, 1e-6);
    EXPECT_NEAR(close.second.y, 0.55, 1e-6);
}

TEST(RandomCurvesTest, GeneratorStaysWithinZeroToOne)
{
    // A thousand calls; ASSERT stops at the first value outside [0, 1].
    for (int i = 0; i < 1000; ++i) {
        const float v = CRandomUnit();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}
