#include "tonemap/dialogcore/MixerShading.h"

#include <gtest/gtest.h>

namespace {

TEST(MixerShadingTest, BlendCornersSharesByDistanceInFloatingPoint)
{
    const std::vector<MixerCorner> corners = {{0, 255, 0x0000FF}, {255, 255, 0xFF0000}, {127, 0, 0x00FF00}};
    EXPECT_EQ(BlendCorners({}, 10, 10, 0x141110), 0x141110u);
    // On the red corner: distances 0, 255 and 284, shares 284/539 red and 29/539 blue.
    EXPECT_EQ(BlendCorners(corners, 0, 255, 0), 0x0D0086u);
    // A single corner under the point: every distance 0, the sum 0, the base colour.
    EXPECT_EQ(BlendCorners({{5, 5, 0xFFFFFF}}, 5, 5, 0x010203), 0x010203u);
    // Two corners: the nearer one's share is (max - d) / sum, not rounded to 0 or 1.
    const std::uint32_t mixed = BlendCorners({{0, 0, 0x0000FF}, {100, 0, 0x00FF00}}, 25, 0, 0);
    EXPECT_EQ(mixed & 0xFF, std::uint32_t(0.5 * 255));
    EXPECT_EQ(mixed >> 8 & 0xFF, 0u);
}

}  // namespace
