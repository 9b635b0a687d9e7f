/*
 * Tests the free finishing helpers: linear vivid on one pixel, the levels curve with its gamma and
 * inverted outputs, and the float-to-byte and float-to-word stores with truncation, saturation and
 * NaN.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tonemap/engine/finishing/FinishingMath.h"

TEST(FinishingMath, LinearVividKeepsGreysAndStretchesColours)
{
    float r = 0.4f, g = 0.4f, b = 0.4f;
    ApplyLinearVivid(0.5f, &r, &g, &b);
    EXPECT_NEAR(r, 0.4f, 1e-6f);
    EXPECT_NEAR(b, 0.4f, 1e-6f);
    r = 0.6f, g = 0.4f, b = 0.2f;
    ApplyLinearVivid(0.5f, &r, &g, &b);
    EXPECT_GT(r, 0.6f);
    EXPECT_LT(b, 0.2f);
}

TEST(FinishingMath, LinearVividDoesNothingAtOrAbove1_7)
{
    float r = 0.6f, g = 0.4f, b = 0.2f;
    ApplyLinearVivid(1.7f, &r, &g, &b);
    // An amount of 1.7, like 0.0, leaves the pixel exactly as it was.
    EXPECT_EQ(r, 0.6f);
    ApplyLinearVivid(0.0f, &r, &g, &b);
    EXPECT_EQ(b, 0.2f);
}

TEST(FinishingMath, LevelsCurveGamma)
{
    EXPECT_DOUBLE_EQ(LevelsCurve(0, 255, 0, 255, 1.0, 0.25), 0.25);
    // Gamma 2 maps 0.25 to sqrt(0.25) = 0.5. Swapping the output ends to 255..0 inverts 0.25 to
    // 0.75.
    EXPECT_NEAR(LevelsCurve(0, 255, 0, 255, 2.0, 0.25), 0.5, 1e-12);
    EXPECT_NEAR(LevelsCurve(0, 255, 255, 0, 1.0, 0.25), 0.75, 1e-12);
}

TEST(FinishingMath, StoresAreNanSafeTruncatingAndSaturating)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(StoreByte(254.9f), 254);
    EXPECT_EQ(StoreByte(-3.0f), 0);
    EXPECT_EQ(StoreByte(nan), 0);
    EXPECT_EQ(StoreByte(1e30f), 255);
    EXPECT_EQ(StoreWord(255.0f), 65535);  // white is full scale on both depths
    // Words scale by 257, so 255 becomes 65535 and 128 becomes 32896.
    EXPECT_EQ(StoreWord(128.0f), 128 * 257);
    EXPECT_EQ(StoreWord(300.0f), 65535);
    EXPECT_EQ(StoreWord(nan), 0);
}
