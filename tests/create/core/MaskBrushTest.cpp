#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "create/core/MaskBrush.h"

namespace {

int Painted(const std::vector<std::uint8_t>& values)
{
    return int(std::count(values.begin(), values.end(), std::uint8_t(255)));
}

}  // namespace

TEST(MaskBrush, StampsAreRoundDisksOfTheirDiameter)
{
    const struct {
        int diameter, painted;
    } cases[] = {{1, 1}, {10, 45}, {40, 1117}, {80, 4765}};
    CMaskBrush brush;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.diameter);
        brush.SetBrushSize(c.diameter);
        ASSERT_EQ(std::size_t(c.diameter) * c.diameter, brush.GetStamp().size());
        EXPECT_EQ(c.painted, Painted(brush.GetStamp()));
        // Every value is 0 or 255, and the disk is symmetric about its centre.
        const int d = c.diameter, r = std::max(1, (d - 1) / 2);
        for (int j = 0; j < d; ++j)
            for (int i = 0; i < d; ++i) {
                const std::uint8_t v = brush.GetStamp()[std::size_t(j) * d + i];
                ASSERT_TRUE(v == 0 || v == 255);
                if (d > 1 && 2 * r - i >= 0 && 2 * r - i < d && 2 * r - j >= 0 && 2 * r - j < d)
                    ASSERT_EQ(v, brush.GetStamp()[std::size_t(2 * r - j) * d + (2 * r - i)]);
            }
    }
}

TEST(MaskBrush, StrokesAtOneAndTwoTimesLandOnTheSameMaskPixels)
{
    const int rw = 200, rh = 150, viewX = 10, viewY = -5;
    std::vector<std::uint8_t> at1(rw * rh, 0), at2(rw * rh, 0);
    CMaskBrush brush1, brush2;
    brush1.SetBrushSize(10);
    brush2.SetBrushSize(10);
    // The same picture points: at 2x the work area shows them twice as far from the centre.
    const int points[][2] = {{-30, -20}, {-10, -18}, {25, 5}, {40, 30}};
    for (int i = 0; i < 4; ++i) {
        brush1.Stroke(at1.data(), rw, rh, viewX, viewY, points[i][0], points[i][1], 1, true, i > 0);
        brush2.Stroke(at2.data(), rw, rh, viewX, viewY, 2 * points[i][0], 2 * points[i][1], 2, true, i > 0);
    }
    EXPECT_GT(Painted(at1), 0);
    EXPECT_EQ(at1, at2);
    // The stroke starts at reference pixel (-30 + 10 + 100, -20 - 5 + 75) = (80, 50).
    EXPECT_EQ(255, at1[50 * rw + 80]);
    EXPECT_EQ(0, at1[0]);

    // Erasing along the same path clears what painting set.
    for (int i = 0; i < 4; ++i)
        brush1.Stroke(at1.data(), rw, rh, viewX, viewY, points[i][0], points[i][1], 1, false, i > 0);
    EXPECT_EQ(0, Painted(at1));
}

TEST(MaskBrush, StrokesAreClippedAtTheReferenceEdges)
{
    const int rw = 50, rh = 40;
    std::vector<std::uint8_t> mask(rw * rh, 0);
    CMaskBrush brush;
    brush.SetBrushSize(20);
    // Along the top-left corner and beyond the right edge.
    brush.Stroke(mask.data(), rw, rh, 0, 0, -25, -20, 1, true, false);
    brush.Stroke(mask.data(), rw, rh, 0, 0, 40, -20, 1, true, true);
    EXPECT_EQ(255, mask[0]);
    EXPECT_EQ(255, mask[rw - 1]);
    EXPECT_EQ(0, mask[std::size_t(rh - 1) * rw]);
    // A point outside the reference stamps nothing, even where its brush would reach in.
    std::vector<std::uint8_t> untouched(rw * rh, 0);
    brush.Stroke(untouched.data(), rw, rh, 0, 0, -30, 0, 1, true, false);
    EXPECT_EQ(0, Painted(untouched));
}

TEST(MaskBrush, TheRenderedRectangleCoversTheStroke)
{
    std::vector<std::uint8_t> mask(100 * 100, 0);
    CMaskBrush brush;
    brush.SetBrushSize(10);
    brush.Stroke(mask.data(), 100, 100, 0, 0, 4, 6, 2, true, false);
    const StrokeBounds bounds = brush.Stroke(mask.data(), 100, 100, 0, 0, 20, -8, 2, true, true);
    EXPECT_LE(bounds.x0, 4 - 10);
    EXPECT_GE(bounds.x1, 20 + 10);
    EXPECT_LE(bounds.y0, -8 - 10);
    EXPECT_GE(bounds.y1, 6 + 10);
}
