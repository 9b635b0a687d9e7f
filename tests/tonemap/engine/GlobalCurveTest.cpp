/*
 * Tests ApplyGlobalCurve, which replaces the r, g and b planes with curve values normalised to
 * 0..1, given a luminance plane y, an exposure setting and a mix between per-channel and luminance
 * adaptation. The last test restates the curve step by step. It takes the log-average key of the
 * luminance, derives an exponent from it, maps c to c / (c + (f·adapt)^exponent), then stretches
 * the non-black results from min to max.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "image/FloatPlane.h"
#include "platform/base/Parallel.h"
#include "tonemap/engine/kernels/ColorMath.h"
#include "tonemap/engine/kernels/GlobalCurve.h"

namespace {

// Set writes a pixel and its luminance together, so y always matches r, g and b.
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

// Brightness grows as e^(9x/width) across the picture and is multiplied by 1..7 by row modulo 7.
// Red is 1.2 times and blue 0.6 times green, so no pixel is grey.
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
    // With mix 1 every channel adapts to the same luminance, so equal channels take equal values.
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
    // By the definition in the last test, f = e^(-setting). Setting 0 gives f = 1 and setting -6
    // gives f = e^6, so the larger f darkens the midtones.
    EXPECT_GT(bright.g.data[16], dark.g.data[16]);
}

TEST(GlobalCurve, BlackAndFlatPicturesStayDefined)
{
    // A black picture and a flat one leave no spread between min and max, yet every value must
    // stay finite within 0..1. Black must stay 0.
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
    // memcmp compares bit patterns, so even a rounding difference from splitting the work would
    // fail.
    for (auto [a, b] : {std::pair{&one.r, &many.r}, {&one.g, &many.g}, {&one.b, &many.b}})
        EXPECT_EQ(std::memcmp(a->data.get(), b->data.get(), a->Count() * sizeof(float)), 0);
}

// The curve straight from its definition, on a picture large enough that the luminance is
// measured in several stretches, with channels that adapt to different values below mix 1.
// A black pixel fixes the exponent whatever the average, so only one case has one.
TEST(GlobalCurve, FollowsItsDefinitionExactly)
{
    const int width = 600, height = 500;
    const struct {
        float mix;
        bool black;
    } cases[] = {{0.0f, false}, {0.4f, false}, {1.0f, true}};
    for (const auto [mix, black] : cases) {
        Planes p = Scene(width, height);
        if (black)
            p.Set(7, 0.0f, 0.0f, 0.0f);
        // This pixel has zero green, which the c == 0 test skips, while red and blue adapt to
        // different values when mix is below 1.
        p.Set(8, 3.0f, 0.0f, 0.5f);
        const std::size_t n = p.y.Count();
        float maximum = p.y.data[0], minimum = p.y.data[0], logSum = 0.0f;
        for (std::size_t i = 0; i < n; ++i) {
            maximum = std::max(maximum, p.y.data[i]);
            minimum = std::min(minimum, p.y.data[i]);
            // The 0.000023 offset keeps the log finite for a black pixel.
            logSum += std::log(p.y.data[i] + 0.000023f);
        }
        const float average = std::exp(logSum / float(n));
        const float logMax = std::log(maximum);
        // The key compares the log-average with the log range. The exponent 0.7k^1.4 + 0.3 runs
        // from 0.3 at k = 0 to 1.0 at k = 1.
        float k = (logMax - std::log(average)) / (logMax - std::log(minimum));
        if (!std::isfinite(k))
            k = 0.0f;  // the black pixel: ln 0 is -inf
        const float exponent = 0.7f * std::pow(k, 1.4f) + 0.3f;
        const float f = std::exp(2.5f);
        std::vector<float> expected[3] = {{p.r.data.get(), p.r.data.get() + n},
                                          {p.g.data.get(), p.g.data.get() + n},
                                          {p.b.data.get(), p.b.data.get() + n}};
        float lo = 1.0f, hi = 0.0f;
        for (std::size_t i = 0; i < n; ++i) {
            // Pixels with zero luminance keep their values and stay out of the min and max.
            if (p.y.data[i] == 0.0f)
                continue;
            for (std::vector<float>& channel : expected) {
                const float c = channel[i];
                // Adaptation blends the channel with the luminance: mix 0 uses the channel alone
                // and mix 1 the luminance alone.
                const float adapt = std::max((1.0f - mix) * c + mix * p.y.data[i], 0.0f);
                if (c == 0.0f)
                    continue;
                channel[i] = c / (c + std::pow(f * adapt, exponent));
                lo = std::min(lo, channel[i]);
                hi = std::max(hi, channel[i]);
            }
        }
        ApplyGlobalCurve(p.r, p.g, p.b, p.y, -2.5f, mix);
        const FloatPlane* planes[3] = {&p.r, &p.g, &p.b};
        for (int c = 0; c < 3; ++c)
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_EQ(planes[c]->data[i], (expected[c][i] - lo) / (hi - lo)) << "mix " << mix << " pixel " << i;
    }
}
