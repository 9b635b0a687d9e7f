/*
 * Checks the colour kernels. ApplyColorMatrix applies the RGB and XYZ matrices, clamps negative
 * outputs to zero, and the two matrices round-trip. Luminance equals the Y of XYZ. HlsToRgb takes
 * hue, lightness and saturation on a 0 to 360 scale and returns channels on 0 to 255.
 */
#include <gtest/gtest.h>

#include "tonemap/engine/kernels/ColorMath.h"

TEST(ColorMath, MatrixClampsNegativeOutputsToZero)
{
    float x, y, z;
    // Pure blue gives a negative red component through the inverse matrix.
    ApplyColorMatrix(0.0f, 0.0f, 1.0f, &x, &y, &z, kXyzToRgb);
    EXPECT_EQ(x, 0.0f);
    EXPECT_FLOAT_EQ(y, 0.041555f);
    EXPECT_FLOAT_EQ(z, 1.057069f);
}

TEST(ColorMath, MatricesAreInverses)
{
    float x, y, z, r, g, b;
    ApplyColorMatrix(0.2f, 0.5f, 0.8f, &x, &y, &z, kRgbToXyz);
    ApplyColorMatrix(x, y, z, &r, &g, &b, kXyzToRgb);
    EXPECT_NEAR(r, 0.2f, 1e-4f);
    EXPECT_NEAR(g, 0.5f, 1e-4f);
    EXPECT_NEAR(b, 0.8f, 1e-4f);
    // RgbLuminance must equal the Y that the forward matrix gives for the same input.
    EXPECT_FLOAT_EQ(RgbLuminance(0.2f, 0.5f, 0.8f), y);
}

TEST(ColorMath, HlsGreyIsLightnessScaled)
{
    float r, g, b;
    // With saturation 0 the hue has no effect, and lightness 360, the top of the scale, gives 255
    // in every channel.
    HlsToRgb(123.0f, 360.0f, 0.0f, &r, &g, &b);
    EXPECT_EQ(r, 255.0f);
    EXPECT_EQ(g, 255.0f);
    EXPECT_EQ(b, 255.0f);
}

TEST(ColorMath, HlsNegativeHueWrapsAround)
{
    float r1, g1, b1, r2, g2, b2;
    // -30 and 330 must give identical output, so a negative hue wraps by 360.
    HlsToRgb(-30.0f, 180.0f, 300.0f, &r1, &g1, &b1);
    HlsToRgb(330.0f, 180.0f, 300.0f, &r2, &g2, &b2);
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(g1, g2);
    EXPECT_EQ(b1, b2);
}

TEST(ColorMath, HlsPrimaries)
{
    float r, g, b;
    // Hue 0 is red on the classic scale; full saturation at mid lightness.
    HlsToRgb(0.0f, 180.0f, 360.0f, &r, &g, &b);
    EXPECT_NEAR(r, 255.0f, 1.0f);
    EXPECT_NEAR(g, 0.0f, 1.0f);
    EXPECT_NEAR(b, 0.0f, 1.0f);
    HlsToRgb(240.0f, 180.0f, 360.0f, &r, &g, &b);
    EXPECT_NEAR(r, 0.0f, 1.0f);
    EXPECT_NEAR(b, 255.0f, 1.0f);
}
