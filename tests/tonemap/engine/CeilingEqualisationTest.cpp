#include <gtest/gtest.h>

#include <cmath>

#include "image/FloatPlane.h"
#include "tonemap/engine/kernels/CeilingEqualisation.h"

namespace {

FloatPlane PlaneOf(int width, int height, float (*value)(int, int))
{
    FloatPlane plane;
    plane.Allocate(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            plane.Row(y)[x] = value(x, y);
    return plane;
}

}  // namespace

TEST(CeilingEqualisation, MapsTheRangeOntoZeroToOneMonotonically)
{
    const FloatPlane plane = PlaneOf(200, 50, [](int x, int y) { return std::exp(float(x + y) / 25.0f); });
    const CCeilingEqualisation eq(plane);
    EXPECT_FLOAT_EQ(eq.Low(), 1.0f);
    EXPECT_EQ(eq.Map(eq.Low()), 0.0f);
    EXPECT_EQ(eq.Map(eq.High()), 1.0f);  // reads the last two entries with f = 1
    float last = 0.0f;
    for (int i = 0; i <= 100; ++i) {
        const float v = eq.Map(eq.Low() + (eq.High() - eq.Low()) * float(i) / 100.0f);
        EXPECT_GE(v, last);
        last = v;
    }
}

TEST(CeilingEqualisation, FlatAndFullyCutHistogramsGiveDefinedMaps)
{
    // Flat: the range becomes one unit wide and every pixel falls into the first bin.
    const FloatPlane flat = PlaneOf(40, 30, [](int, int) { return 5.0f; });
    const CCeilingEqualisation flatEq(flat);
    EXPECT_EQ(flatEq.High(), 6.0f);
    EXPECT_TRUE(std::isfinite(flatEq.Map(5.0f)));

    // A range so narrow that the ceiling rounds to 0: everything is cut, the map is the ramp.
    const FloatPlane narrow = PlaneOf(10, 10, [](int x, int) { return 0.0002f + 0.000001f * float(x); });
    const CCeilingEqualisation narrowEq(narrow);
    const float mid = (narrowEq.Low() + narrowEq.High()) / 2.0f;
    EXPECT_NEAR(narrowEq.Map(mid), 0.5f, 1e-5f);
    EXPECT_EQ(narrowEq.Map(0.0f), 0.0f);
}

TEST(CeilingEqualisation, RangesUpToTheFloatLimitStayDefined)
{
    const FloatPlane plane = PlaneOf(50, 20, [](int x, int) { return x == 0 ? 3.0e38f : float(x); });
    const CCeilingEqualisation eq(plane);
    for (float y : {0.0f, 10.0f, 3.0e38f})
        EXPECT_TRUE(std::isfinite(eq.Map(y))) << y;
    EXPECT_EQ(eq.Map(3.0e38f), 1.0f);
}
