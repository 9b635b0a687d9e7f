/*
 * Tests the helpers behind a noise-reduction preview. They cover the denoise amount scaled to
 * picture width, a before/after composite split along the anti-diagonal, and 8- and 16-bit crops
 * that may reach outside the source. They also cover centring, and the pan limit, for sources
 * smaller than the view.
 */
#include "tonemap/engine/finishing/NoiseReductionPreview.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(NoiseReductionPreviewTest, AmountScalesWithWidePictures)
{
    struct Case {
        double amount;
        int width;
        int expected;
    } cases[] = {{7.5, 4000, 60}, {7.5, 300, 7}, {0.9, 500, 0}, {0.9, 400, 0}, {7.5, 750, 11}};
    for (const Case& c : cases)
        EXPECT_EQ(PreviewDenoiseAmount(c.amount, c.width), c.expected) << c.amount << " " << c.width;
}

TEST(NoiseReductionPreviewTest, BeforeAfterSplitsAlongTheAntiDiagonal)
{
    std::vector<std::uint8_t> after(4 * 4 * 3, 200), before(4 * 4 * 3, 30);
    before[0] = 0;  // (0, 0) keeps its own colour
    ComposeBeforeAfter(after.data(), 4, 4, before.data());
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const std::uint8_t* p = &after[(y * 4 + x) * 3];
            // In the 4 x 4 picture, pixels with x + y < 4 show the before value, those with x + y
            // = 4 form a divider of 255 minus the before value, and the rest keep the after value.
            const int expected = x + y < 4 ? 30 : x + y == 4 ? 255 - 30 : 200;
            EXPECT_EQ(p[1], expected) << x << "," << y;
            EXPECT_EQ(p[2], expected) << x << "," << y;
        }
    }
    // Only green and blue were checked above; red of (0, 0) must be the before picture's 0, so the
    // before side really is copied there.
    EXPECT_EQ(after[0], 0);
}

TEST(NoiseReductionPreviewTest, CropsOutsideTheSourceAreBlack)
{
    // 3 x 2 source, pixel value = 10 * (row * 3 + column) + channel.
    std::vector<std::uint8_t> source(3 * 2 * 3);
    std::vector<std::uint16_t> source16(source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        source[i] = std::uint8_t(10 * (i / 3) + i % 3);
        // Each 16-bit sample holds the 8-bit value in its high byte with 0xFF below. Since
        // CopyCrop16 also writes bytes, its crop must equal the 8-bit one.
        source16[i] = std::uint16_t(source[i] << 8 | 0xFF);
    }
    std::vector<std::uint8_t> crop(4 * 4 * 3), crop16(crop.size());
    // Origin (-1, -1) places the 3 x 2 source at columns 1 to 3 and rows 1 to 2 of the 4 x 4 crop,
    // so the top row, the left column and the bottom row stay black.
    CopyCrop8(source.data(), 3, 2, 4, 4, -1, -1, crop.data());
    CopyCrop16(source16.data(), 3, 2, 4, 4, -1, -1, crop16.data());
    EXPECT_EQ(crop, crop16);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const int sx = x - 1, sy = y - 1;
            const bool inside = sx >= 0 && sx < 3 && sy >= 0 && sy < 2;
            EXPECT_EQ(crop[(y * 4 + x) * 3 + 2], inside ? 10 * (sy * 3 + sx) + 2 : 0) << x << "," << y;
        }
    }
}

TEST(NoiseReductionPreviewTest, SmallSourcesStayCentredAndCannotPan)
{
    // A 100 x 60 source in a 300 x 300 view starts at the negated (300 - 100) / 2 and (300 - 60) /
    // 2.
    const CropOrigin origin = CenteredCrop(100, 60, 300, 300);
    EXPECT_EQ(origin.x, -100);
    EXPECT_EQ(origin.y, -120);
    // The pan range is source width minus view width, and 0 when the source is the narrower.
    EXPECT_EQ(PanRangeMax(100, 300), 0);
    EXPECT_EQ(PanRangeMax(4000, 300), 3700);
}

}  // namespace
