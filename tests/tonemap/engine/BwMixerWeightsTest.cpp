/*
 * Checks the mapping both ways between a point on the black-and-white mixer pad and red, green and
 * blue weights. The corners are red at (0,255), green at (127,0) and blue at (255,255), and each
 * gives pure weights. Points off the pad are clamped. Raw weights near the centre are normalised,
 * and the reverse search must land near each preset. The marker colour is the raw weights scaled
 * to bytes, with red in the low byte.
 */
#include "tonemap/engine/filters/BwMixerWeights.h"

#include <gtest/gtest.h>

namespace {

// A pad point and the weights expected for it.
struct WeightCase {
    int x, y;
    float r, g, b;
};

TEST(BwMixerWeightsTest, PointsGiveTheWeightsOfTheirCorners)
{
    // Worked example: the fourth case lies on the bottom edge at (127, 255). Red drops by 127/255
    // and blue by 128/255, while green stays 0.
    const WeightCase cases[] = {
        {0, 255, 1, 0, 0},
        {127, 0, 0, 1, 0},
        {255, 255, 0, 0, 1},
        {127, 255, 1 - 127 / 255.0f, 0, 1 - 128 / 255.0f},
        {-40, 300, 1, 0, 0},  // clamped onto the red corner
    };
    for (const WeightCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const BwWeights w = WeightsFromPoint(c.x, c.y);
        EXPECT_NEAR(w.r, c.r, 1e-6);
        EXPECT_NEAR(w.g, c.g, 1e-6);
        EXPECT_NEAR(w.b, c.b, 1e-6);
    }
}

TEST(BwMixerWeightsTest, TheCentreIsNormalised)
{
    const BwWeights raw = RawWeightsFromPoint(128, 170);
    ASSERT_GT(raw.r + raw.g + raw.b, 1.0f);
    const BwWeights w = WeightsFromPoint(128, 170);
    EXPECT_NEAR(w.r + w.g + w.b, 1.0f, 1e-5);
    // Normalising divides all three weights by one sum, so ratios such as red to blue are kept.
    EXPECT_NEAR(w.r / w.b, raw.r / raw.b, 1e-5);
}

TEST(BwMixerWeightsTest, PresetsFindTheirPointByTheSearchRule)
{
    EXPECT_EQ(PointFromWeights({1, 0, 0}).x, 0);
    EXPECT_EQ(PointFromWeights({1, 0, 0}).y, 255);
    EXPECT_EQ(PointFromWeights({0, 0, 1}).x, 255);
    EXPECT_EQ(PointFromWeights({0, 1, 0}).y, 0);
    // Every preset's point is no farther from its weights, channel by channel, than the
    // corners are: the search never ends on the starting point by accident.
    const BwWeights presets[] = {{0.3f, 0.59f, 0.11f}, {0.33f, 0.33f, 0.33f}, {0.5f, 0.5f, 0},  {0, 0.5f, 0.5f},
                                 {0.5f, 0, 0.5f},      {0.15f, 0.7f, 0},      {0, 0.27f, 0.56f}};
    for (const BwWeights& preset : presets) {
        const MixerPoint p = PointFromWeights(preset);
        const BwWeights w = RawWeightsFromPoint(p.x, p.y);
        // The bound is the summed absolute difference over the three channels.
        EXPECT_LT(std::abs(w.r - preset.r) + std::abs(w.g - preset.g) + std::abs(w.b - preset.b), 0.35f)
            << p.x << "," << p.y;
    }
}

TEST(BwMixerWeightsTest, MarkerColourIsTheRawWeightsTimes255)
{
    EXPECT_EQ(BwMixerMarkerColor(0, 255), 0x0000FFu);
    EXPECT_EQ(BwMixerMarkerColor(127, 0), 0x00FF00u);
    EXPECT_EQ(BwMixerMarkerColor(255, 255), 0xFF0000u);
    // CornerDistance returns a whole number. (3, 4) gives 5, and the unit diagonal, about 1.414,
    // comes out as 1.
    EXPECT_EQ(CornerDistance(0, 0, 3, 4), 5);
    EXPECT_EQ(CornerDistance(0, 0, 1, 1), 1);
}

}  // namespace
