/*
 * Tests for CPinList, a list of pins that each hold a position and a shift, with displacement
 * found by blending the pins' shifts by inverse squared distance. The tests also pin down how near
 * searches treat equal positions and window edges, and that out-of-range indexes are ignored.
 */
#include <gtest/gtest.h>

#include "image/PinList.h"

TEST(PinList, OnePinGivesItsShiftEverywhere)
{
    CPinList pins;
    pins.Add(10, 20, 3, -4);
    for (auto [x, y] : {std::pair{10, 20}, {0, 0}, {500, -300}}) {
        float dx = 0, dy = 0;
        pins.GetDisplacement(x, y, &dx, &dy);
        EXPECT_FLOAT_EQ(3.0f, dx);
        EXPECT_FLOAT_EQ(-4.0f, dy);
    }
}

TEST(PinList, InterpolatesByInverseSquaredDistance)
{
    CPinList pins;
    pins.Add(0, 0, 0, 0);
    pins.Add(10, 0, 10, 20);
    float dx = 0, dy = 0;
    pins.GetDisplacement(2, 0, &dx, &dy);  // weights 1/4 and 1/64
    // At (2, 0) the distances are 2 and 8, so dx = (10/64) / (1/4 + 1/64) = 10/17, about 0.588.
    // The second pin's dy is twice its dx, so dy = 2 dx.
    EXPECT_FLOAT_EQ(float(10.0 / 64 / (1.0 / 4 + 1.0 / 64)), dx);
    EXPECT_FLOAT_EQ(2.0f * dx, dy);
    pins.GetDisplacement(10, 0, &dx, &dy);  // on a pin: exactly its shift
    EXPECT_EQ(10.0f, dx);
    EXPECT_EQ(20.0f, dy);
}

TEST(PinList, FarPinsDoNotOverflowTheDistance)
{
    CPinList pins;
    pins.Add(0, 0, 0, 0);
    pins.Add(60000, 60000, 8, 8);
    float dx = 0, dy = 0;
    // The squared distance to the first pin, 2 × 59000², is near 7e9, beyond a 32-bit int. To the
    // second pin it is 2e6, so a correct weighting gives nearly its full shift of 8.
    pins.GetDisplacement(59000, 59000, &dx, &dy);  // much nearer the second pin
    EXPECT_GT(dx, 7.9f);
}

TEST(PinList, SamePositionActsOnTheEarlierPin)
{
    CPinList pins;
    pins.Add(5, 5, 1, 1);
    pins.Add(5, 5, 2, 2);
    float dx = 0, dy = 0;
    // Both pins sit at the query point, and the earlier one decides the result, the find and the
    // removal, leaving the second pin at index 0.
    pins.GetDisplacement(5, 5, &dx, &dy);
    EXPECT_EQ(1.0f, dx);
    EXPECT_EQ(0, pins.FindNear(5, 5, 1, 1));
    EXPECT_TRUE(pins.RemoveNear(5, 5, 1, 1));
    ASSERT_EQ(1, pins.GetCount());
    EXPECT_EQ(2, pins[0].dx);
}

TEST(PinList, NearSearchBoundsAreStrict)
{
    CPinList pins;
    pins.Add(10, 0, 0, 0);
    // The bounds are exclusive: the pin lies exactly 10 away in x, so bounds of 10 miss it, while
    // 11 with 0 < 1 in y finds it.
    EXPECT_EQ(-1, pins.FindNear(0, 0, 10, 10));
    EXPECT_FALSE(pins.RemoveNear(0, 0, 10, 10));
    EXPECT_EQ(0, pins.FindNear(0, 0, 11, 1));
}

TEST(PinList, IndexedAccessOutOfRangeChangesNothing)
{
    CPinList pins;
    pins.Add(1, 2, 3, 4);
    int x = 0, y = 0;
    // An index past the end writes -1 to both outputs. Set at -1 and RemoveAt past the end leave
    // the single pin untouched.
    pins.GetPosition(1, &x, &y);
    EXPECT_EQ(-1, x);
    EXPECT_EQ(-1, y);
    pins.Set(-1, 9, 9, 9, 9);
    EXPECT_FALSE(pins.RemoveAt(1));
    pins.GetPosition(0, &x, &y);
    EXPECT_EQ(1, x);
    EXPECT_EQ(2, y);
    pins.Set(0, 7, 8, 9, 10);
    EXPECT_EQ(9, pins[0].dx);
    EXPECT_TRUE(pins.RemoveAt(0));
    EXPECT_EQ(0, pins.GetCount());
}
