/*
 * Checks the light tuner's value helpers. They build a radius range around a value or from a
 * preset, place a marker and read radius and strength back from it, store radius and strength
 * truncated while the edits round, and scale RGB by equalised over original luminance.
 */
#include "tonemap/dialogcore/LightTunerValues.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(LightTunerValuesTest, RangesFollowTheRadiusAndThePresets)
{
    // Around 4 the range is 3.5 to 4.5. Around 0.8 it is moved up to 1 to 2, so it keeps a width
    // of 1 and never goes below 1.
    EXPECT_FLOAT_EQ(TunerRangeAround(0.8f).low, 1.0f);
    EXPECT_FLOAT_EQ(TunerRangeAround(0.8f).high, 2.0f);
    EXPECT_FLOAT_EQ(TunerRangeAround(4.0f).low, 3.5f);
    EXPECT_FLOAT_EQ(TunerRangeAround(4.0f).high, 4.5f);
    TunerRange range;
    ASSERT_TRUE(TunerPresetRange(0, range));
    // "Low" with radius 7: the marker clamps to the top, which reads back as 3.5.
    const TunerMarker marker = TunerMarkerFor(0.5f, 7.0f, range);
    EXPECT_EQ(marker.y, 0);
    EXPECT_FLOAT_EQ(TunerRadiusAt(marker.y, range), 3.5f);
    ASSERT_TRUE(TunerPresetRange(2, range));
    EXPECT_FLOAT_EQ(range.high, 6.0f);
    EXPECT_FALSE(TunerPresetRange(3, range));
    EXPECT_FALSE(TunerPresetRange(-1, range));
    // Preset indices for the radii 3.5, 5 and 7.
    EXPECT_EQ(TunerPresetFor(3.5f), 0);
    EXPECT_EQ(TunerPresetFor(5.0f), 1);
    EXPECT_EQ(TunerPresetFor(7.0f), 2);
}

TEST(LightTunerValuesTest, WideningKeepsTheValues)
{
    const TunerRange wide{1.0f, 15.0f};
    const TunerMarker marker = TunerMarkerFor(0.6f, 8.0f, wide);
    // Strength 0.6 on a 0 to 255 axis lands at 153, since 0.6 × 255 = 153.
    EXPECT_EQ(marker.x, 153);
    // The tolerance is one marker step, the range width of 14 divided by 255 positions.
    EXPECT_NEAR(TunerRadiusAt(marker.y, wide), 8.0f, 14.0f / 255);
    EXPECT_FLOAT_EQ(TunerStrengthAt(255), 1.0f);
    EXPECT_FLOAT_EQ(TunerStrengthAt(0), 0.0f);
}

TEST(LightTunerValuesTest, ApplyTruncatesWhileTheEditsRound)
{
    // Stored radius keeps two decimals and stored strength keeps three, both cut rather than
    // rounded: 3.456 gives 3.45 and 0.9999 gives 0.999.
    EXPECT_DOUBLE_EQ(TunerStoredRadius(3.456f), 3.45);
    EXPECT_DOUBLE_EQ(TunerStoredStrength(0.9999f), 0.999);
    char edit[16];
    // The edit formats the same radius with %.2f, which rounds, so it shows 3.46 where the stored
    // radius is 3.45.
    std::snprintf(edit, sizeof edit, "%.2f", double(3.456f));
    EXPECT_STREQ(edit, "3.46");
}

TEST(LightTunerValuesTest, AnUntouchedValueIsStoredUnchanged)
{
    // Every radius the rows offer (1.0 .. 15.0 in tenths) and every strength (0 .. 1 in hundredths).
    for (int i = 10; i <= 150; ++i)
        EXPECT_EQ(TunerStoredRadius(float(i / 10.0)), i / 10.0) << i;
    for (int i = 0; i <= 100; ++i)
        EXPECT_EQ(TunerStoredStrength(float(i / 100.0)), i / 100.0) << i;
    // Values that were never touched must convert from float to double without losing their last
    // decimal: 14.99 stays 14.99, not 14.98.
    EXPECT_EQ(TunerStoredRadius(14.99f), 14.99);
    EXPECT_EQ(TunerStoredStrength(0.886f), 0.886);
}

TEST(LightTunerValuesTest, ZeroLuminanceIsWrittenBlack)
{
    const std::uint8_t rgb[6] = {0, 0, 0, 100, 50, 200};
    const float luminance[2] = {0.0f, 50.0f};
    const float equalised[2] = {30.0f, 100.0f};
    std::uint8_t out[6] = {9, 9, 9, 9, 9, 9};
    // Each pixel is scaled by equalised/luminance. The second pixel gets a gain of 100/50 = 2, so
    // 100, 50 and 200 become 200, 100 and 400, and 400 is clipped to 255. The first pixel has zero
    // luminance and comes out black despite an equalised value of 30.
    ApplyTunerGain(rgb, luminance, equalised, 2, out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 200);
    EXPECT_EQ(out[4], 100);
    EXPECT_EQ(out[5], 255);
}

}  // namespace
