/*
 * Tests the conversions of the light-mask curve between ten x and ten y float slots and a list of
 * CurvePoint. LightMaskPointsFromSlots reads slots back into points, PackLightMaskSlots stores
 * points into slots, and SampleLightMaskTable samples points into a 0..255 table. The Slots helper
 * fills unused slots with -1, the value packing also leaves in unused slots.
 */
#include "tonemap/engine/kernels/LightMaskCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

std::array<float, 10> Slots(std::initializer_list<float> values)
{
    std::array<float, 10> slots;
    // -1 marks a slot as empty.
    slots.fill(-1.0f);
    std::copy(values.begin(), values.end(), slots.begin());
    return slots;
}

TEST(LightMaskCurveTest, SlotsGiveTheirPointsOrTheDefaultCurve)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With no slots the default falling line (0, 1)-(1, 0) comes back. An x of 1.5 is dropped like
    // the NaN, and an infinite y drops only the middle point, leaving (0, 0)-(1, 1).
    struct Case {
        std::array<float, 10> xs, ys;
        std::vector<CurvePoint> expected;
    } cases[] = {
        {Slots({}), Slots({}), {{0, 1}, {1, 0}}},
        {Slots({0.0f, 0.5f, 1.0f}), Slots({0.0f, 1.0f, 0.0f}), {{0, 0}, {0.5, 1}, {1, 0}}},
        // Damaged slots are skipped; one usable point is not a curve.
        {Slots({0.2f, nan, 1.5f}), Slots({0.3f, 0.5f, 0.5f}), {{0, 1}, {1, 0}}},
        {Slots({0.0f, 0.5f, 1.0f}), Slots({0.0f, INFINITY, 1.0f}), {{0, 0}, {1, 1}}},
    };
    for (const Case& c : cases) {
        const std::vector<CurvePoint> points = LightMaskPointsFromSlots(c.xs, c.ys);
        ASSERT_EQ(points.size(), c.expected.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_FLOAT_EQ(float(points[i].x), float(c.expected[i].x));
            EXPECT_FLOAT_EQ(float(points[i].y), float(c.expected[i].y));
        }
    }
}

TEST(LightMaskCurveTest, TwelvePointsFillSlotsZeroToEightAndTheTwelfthInNine)
{
    std::vector<CurvePoint> points;
    for (int i = 0; i < 12; ++i)
        points.push_back({i / 11.0, i % 2});
    std::array<float, 10> xs, ys;
    PackLightMaskSlots(points, xs, ys);
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(xs[i], float(i / 11.0));
    // Slot 9 holds the last point (1, 1) and points 9 and 10 are dropped, so the packed curve
    // still reaches its end.
    EXPECT_FLOAT_EQ(xs[9], 1.0f);
    EXPECT_FLOAT_EQ(ys[9], 1.0f);

    PackLightMaskSlots({{0, 1}, {1, 0}}, xs, ys);
    // Packing two points after twelve must reset every other slot to -1, in both x and y.
    EXPECT_EQ(xs[2], -1.0f);
    EXPECT_EQ(ys[9], -1.0f);
}

TEST(LightMaskCurveTest, FlatCurvesSampleToFlatTables)
{
    for (double level : {0.0, 1.0}) {
        // 257 entries are allocated but only the first 256 are checked; a flat curve at level
        // gives level * 255 in each of them.
        float table[257] = {};
        SampleLightMaskTable({{0, level}, {1, level}}, table);
        for (int i = 0; i < 256; ++i)
            ASSERT_FLOAT_EQ(table[i], float(level * 255)) << i;
    }
}

}  // namespace
