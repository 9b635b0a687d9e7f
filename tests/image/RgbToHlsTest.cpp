/*
 * Checks RgbToHls on fixed colours. Lightness is ((max + min) * 360 + 255) / 510, so pure red
 * gives 180.5 and black gives 0.5. A grey, having no hue, reports hue 240 with saturation 0.
 */
#include <gtest/gtest.h>

#include "image/RgbToHls.h"

TEST(RgbToHls, ConvertsOnTheClassicScales)
{
    struct Case {
        float r, g, b;
        float hue, lightness, saturation;
    } cases[] = {
        {255, 0, 0, 0.0f, 180.5f, 360.5f},
        {0, 255, 0, 120.0f, 180.5f, 360.5f},
        {0, 0, 255, 240.0f, 180.5f, 360.5f},
        {255, 0, 255, 300.0f, 180.5f, 360.5f},
        {128, 128, 128, 240.0f, (256.0f * 360.0f + 255.0f) / 510.0f, 0.0f},
        {0, 0, 0, 240.0f, 0.5f, 0.0f},
        // Lightness below the middle uses the other saturation formula.
        {100, 50, 50, 0.0f, (150.0f * 360.0f + 255.0f) / 510.0f, (50.0f * 360.0f + 75.0f) / 150.0f},
    };
    for (const Case& c : cases) {
        // Saturation for a pure colour is 360.5, with the same half-step offset as lightness.
        const HlsColor hls = RgbToHls(c.r, c.g, c.b);
        EXPECT_FLOAT_EQ(c.hue, hls.hue) << c.r << " " << c.g << " " << c.b;
        EXPECT_FLOAT_EQ(c.lightness, hls.lightness) << c.r << " " << c.g << " " << c.b;
        EXPECT_FLOAT_EQ(c.saturation, hls.saturation) << c.r << " " << c.g << " " << c.b;
    }
}
