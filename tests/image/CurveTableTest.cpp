/*
 * Tests CCurveTable: the default 256-entry lookup table is the identity; a spline through the
 * added points fills the table and stays monotone; a mid-line reset is flat; tension changes the
 * table; sampling fills a float table in sorted point order; and point values outside 0..1 are
 * clamped.
 */
#include <gtest/gtest.h>

#include <vector>

#include "image/CurveTable.h"

TEST(CurveTable, DefaultCurveIsIdentity)
{
    CCurveTable curve;
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(curve.GetLut()[i], i) << i;
    // Half the input range lands between entries 127 and 128, giving 127.5; inputs outside the
    // range clamp to 0 or 255.
    EXPECT_FLOAT_EQ(curve.LookupLut(0.5f, 0.0f, 1.0f), 127.5f);
    EXPECT_EQ(curve.LookupLut(1.0f, 0.0f, 1.0f), 255.0f);
    EXPECT_EQ(curve.LookupLut(-5.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(curve.LookupLut(7.0f, 0.0f, 1.0f), 255.0f);
}

TEST(CurveTable, ThreePointSplineIsMonotoneThroughTheMiddlePoint)
{
    CCurveTable curve;
    curve.ClearPoints();
    curve.AddPoint(0.0, 0.0);
    curve.AddPoint(0.5, 0.8);
    curve.AddPoint(1.0, 1.0);
    curve.BuildLut();
    const std::uint8_t* lut = curve.GetLut();
    EXPECT_EQ(lut[0], 0);
    // The middle point's 0.8 of 255 gives 204.
    EXPECT_EQ(lut[128], 204);
    EXPECT_EQ(lut[255], 255);
    for (int i = 1; i < 256; ++i)
        ASSERT_GE(lut[i], lut[i - 1]) << i;
}

TEST(CurveTable, MidLineResetIsFlat)
{
    CCurveTable curve;
    curve.ResetPoints(true);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(curve.GetLut()[i], 128) << i;
}

TEST(CurveTable, TensionChangesTheCurve)
{
    CCurveTable loose, tight;
    for (CCurveTable* c : {&loose, &tight}) {
        c->ClearPoints();
        c->AddPoint(0.0, 0.0);
        c->AddPoint(0.3, 0.7);
        c->AddPoint(1.0, 1.0);
    }
    // Tension is a public field and only takes effect at the next BuildLut.
    tight.m_dTension = 0.9;
    loose.BuildLut();
    tight.BuildLut();
    int differing = 0;
    for (int i = 0; i < 256; ++i)
        differing += loose.GetLut()[i] != tight.GetLut()[i];
    EXPECT_GT(differing, 10);
}

TEST(CurveTable, SampleToTableSortsAndStaysInRange)
{
    CCurveTable curve;
    curve.ClearPoints();
    curve.AddPoint(1.0, 1.0);
    curve.AddPoint(0.0, 0.0);
    curve.AddPoint(0.5, 0.2);
    std::vector<float> table(1000, -1.0f);
    // Points were added out of order; sampling must leave them sorted by x and scale values to
    // 0..999. The point (0.5, 0.2) puts table[500] near 0.2 * 999, about 200.
    curve.SampleToTable(table.data(), 1000, 400);
    EXPECT_EQ(curve.GetPoints().front().x, 0.0);
    EXPECT_EQ(table[0], 0.0f);
    EXPECT_NEAR(table[999], 999.0f, 1.5f);  // the last sample lands just short of t = 1
    for (float v : table) {
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 999.0f);
    }
    EXPECT_NEAR(table[500], 200.0f, 3.0f);
}

TEST(CurveTable, PointsOutsideTheUnitSquareAreClamped)
{
    CCurveTable curve;
    curve.ClearPoints();
    // The y values -0.5 and 1.5 are clamped to 0 and 1, so the ends of the table are 0 and 255.
    curve.AddPoint(0.0, -0.5);
    curve.AddPoint(1.0, 1.5);
    curve.BuildLut();
    EXPECT_EQ(curve.GetLut()[0], 0);
    EXPECT_EQ(curve.GetLut()[255], 255);
}
