#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "image/FloatPlane.h"
#include "platform/base/Parallel.h"
#include "tonemap/engine/ColorMath.h"
#include "tonemap/engine/GlobalCurve.h"

namespace {

struct Planes {
    FloatPlane r, g, b, y;
    Planes(int width, int height)
    {
        for (FloatPlane* p : {&r, &g, &b, &y})
            p->Allocate(width, height);
    }
    void Set(std::size_t i, float rv, float gv, float bv)
    {
        r.data[i] = rv;
        g.data[i] = gv;
        b.data[i] = bv;
        y.data[i] = RgbLuminance(rv, gv, bv);
    }
};

Planes Scene(int width, int height)
{
    Planes p(width, height);
    for (int yy = 0; yy < height; ++yy)
        for (int x = 0; x < width; ++x) {
            const float base = std::exp(float(x) / float(width) * 9.0f) * (1.0f + float(yy % 7));
            p.Set(std::size_t(yy) * width + x, base * 1.2f, base, base * 0.6f);
        }
    return p;
}

}  // namespace

TEST(GlobalCurve, CompressesOntoTheUnitRange)
{
    Planes p = Scene(64, 16);
    ApplyGlobalCurve(p.r, p.g, p.b, p.y, -3.0f, 1.0f);
    float lo = 2.0f, hi = -1.0f;
    for (const FloatPlane* plane : {&p.r, &p.g, &p.b})
        for (std::size_t i = 0; i < plane->Count(); ++i) {
            lo = std::min(lo, plane->data[i]);
            hi = std::max(hi, plane->data[i]);
        }
    EXPECT_NEAR(lo, 0.0f, 1e-6f);
    EXPECT_NEAR(hi, 1.0f, 1e-6f);
}

TEST(GlobalCurve, FullMixKeepsGreysGrey)
{
    Planes p = Scene(32, 8);
    p.Set(5, 40.0f, 40.0f, 40.0f);
    ApplyGlobalCurve(p.r, p.g, p.b, p.y, -3.0f, 1.0f);
    EXPECT_EQ(p.r.data[5], p.g.data[5]);
    EXPECT_EQ(p.g.data[5], p.b.data[5]);
}

TEST(GlobalCurve, BrighterSettingGivesBrighterMidtones)
{
    Planes dark = Scene(32, 8), bright = Scene(32, 8);
    ApplyGlobalCurve(dark.r, dark.g, dark.b, dark.y, -6.0f, 1.0f);
    ApplyGlobalCurve(bright.r, bright.g, bright.b, bright.y, 0.0f, 1.0f);
    EXPECT_GT(bright.g.data[16], dark.g.data[16]);
}

TEST(GlobalCurve, BlackAndFlatPicturesStayDefined)
{
    for (float value : {0.0f, 5.0f}) {
        Planes p(8, 4);
        for (std::size_t i = 0; i < 32; ++i)
            p.Set(i, value, value, value);
        ApplyGlobalCurve(p.r, p.g, p.b, p.y, -3.0f, 0.5f);
        for (const FloatPlane* plane : {&p.r, &p.g, &p.b})
            for (std::size_t i = 0; i < plane->Count(); ++i) {
                ASSERT_TRUE(std::isfinite(plane->data[i])) << value;
                ASSERT_GE(plane->data[i], 0.0f);
                ASSERT_LE(plane->data[i], 1.0f);
            }
        if (value == 0.0f) {
            EXPECT_EQ(p.r.data[0], 0.0f);
        }
    }
}

TEST(GlobalCurve, BlackPixelsKeepTheirValueBeforeNormalising)
{
    Planes p = Scene(32, 8);
    p.Set(3, 0.0f, 0.0f, 0.0f);
    ApplyGlobalCurve(p.r, p.g, p.b, p.y, -3.0f, 1.0f);
    // 0 lies below every compressed value, so it normalises to a negative number.
    EXPECT_LE(p.r.data[3], 0.0f);
}

TEST(GlobalCurve, ResultDoesNotDependOnThreadCount)
{
    Planes one = Scene(257, 131), many = Scene(257, 131);
    SetWorkerThreadCount(1);
    ApplyGlobalCurve(one.r, one.g, one.b, one.y, -2.5f, 0.7f);
    SetWorkerThreadCount(8);
    ApplyGlobalCurve(many.r, many.g, many.b, many.y, -2.5f, 0.7f);
    SetWorkerThreadCount(0);
    for (auto [a, b] : {std::pair{&one.r, &many.r}, {&one.g, &many.g}, {&one.b, &many.b}})
        EXPECT_EQ(std::memcmp(a->data.get(), b->data.get(), a->Count() * sizeof(float)), 0);
}
