/*
 * Tests LightBlend, which combines a channel value c with a mask byte n, and InvertedMaskByte,
 * which turns a float into an inverted 0..255 byte. The cases show two regimes. For n above 128
 * the result is 2 n c / 255. For n of 128 or less it screens, as 255 - 2 (255 - n)(255 - c) / 255.
 * Strength mixes linearly between c and that result, so 0.5 takes 100 halfway to 200.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tonemap/engine/operators/OperatorSteps.h"

TEST(LightBlend, MultipliesDarkAreasAndScreensBrightOnes)
{
    struct Case {
        float c;
        int n;
        float strength;
        float expected;
    };
    const Case cases[] = {
        {100.0f, 255, 1.0f, 200.0f},                            // 2 n c / 255
        {100.0f, 129, 1.0f, float(2.0 * 129 * 100 / 255.0)},    // just above 128
        {100.0f, 128, 1.0f, float(255.0 - 2.0 * 127 * 155 / 255.0)},  // 128 screens
        {100.0f, 0, 1.0f, float(255.0 - 2.0 * 255 * 155 / 255.0)},
        {100.0f, 255, 0.0f, 100.0f},                            // strength 0: unchanged
        {100.0f, 255, 0.5f, 150.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(LightBlend(c.c, c.n, c.strength), c.expected) << c.n << " " << c.strength;
}

TEST(LightBlend, InvertedMaskBytesStayInRange)
{
    EXPECT_EQ(InvertedMaskByte(0.0f), 255);
    EXPECT_EQ(InvertedMaskByte(100.7f), 155);
    EXPECT_EQ(InvertedMaskByte(255.0f), 0);
    EXPECT_EQ(InvertedMaskByte(300.0f), 0);
    EXPECT_EQ(InvertedMaskByte(-3.0f), 255);
    // NaN and negative inputs give 255 and inputs above 255 give 0, so no input escapes the byte
    // range; 100.7 gives 155 rather than 154.
    EXPECT_EQ(InvertedMaskByte(std::nanf("")), 255);
}
