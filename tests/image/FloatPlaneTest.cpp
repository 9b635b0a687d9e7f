/*
 * Tests FloatPlane: Allocate sets data and a row-major layout, Free drops data yet keeps the size,
 * and a zero width allocates nothing.
 */
#include <gtest/gtest.h>

#include "image/FloatPlane.h"

TEST(FloatPlane, AllocateStoresSizeAndFreeKeepsIt)
{
    FloatPlane plane;
    plane.Allocate(5, 3);
    ASSERT_TRUE(plane.data);
    EXPECT_EQ(15u, plane.Count());
    plane.Row(2)[4] = 7.0f;
    // Row-major: row 2, column 4 of a width-5 plane is element 4 + 2 * 5 = 14.
    EXPECT_EQ(7.0f, plane.data[4 + 2 * 5]);
    plane.Free();
    EXPECT_FALSE(plane.data);
    EXPECT_EQ(5, plane.width);
    EXPECT_EQ(3, plane.height);
}

TEST(FloatPlane, EmptySizeAllocatesNothing)
{
    FloatPlane plane;
    plane.Allocate(0, 10);
    EXPECT_FALSE(plane.data);
    EXPECT_EQ(0u, plane.Count());
}
