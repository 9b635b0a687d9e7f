/*
 * Draws small buffers of each pixel depth onto an in-memory canvas and reads single pixels back,
 * checking position, channel order and clipping at the canvas edges. A second test draws a picture
 * taller than one band. Canvas pixels read back as 32-bit words with 0xFF in the top byte, then
 * red, green and blue.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/kit/draw/KitDraw.h"
#include "platform/kit/draw/KitMemoryCanvas.h"

TEST(KitDraw, DrawsEachDepthAtThePointClippedToTheCanvas)
{
    KitMemoryCanvas canvas(4, 3, 0xFF000000u);
    const std::uint8_t rgb[] = {10, 20, 30, 40, 50, 60};  // 2 x 1
    // Width 2, height 1, stride 6, drawn at x 3 on a 4-wide canvas. Pixel (3, 0) becomes 10, 20,
    // 30, read as 0xFF0A141E, and (2, 0) keeps the fill.
    ASSERT_NE(KitDrawRgb24(canvas, rgb, 2, 1, 6, 3, 0), 0);  // second pixel falls off the right edge
    EXPECT_EQ(canvas.Pixel(3, 0), 0xFF0A141Eu);
    EXPECT_EQ(canvas.Pixel(2, 0), 0xFF000000u);

    KitRgbQuad palette[kKitPaletteSize] = {};
    // The quad is read blue, green, red, so {3, 2, 1} comes back as red 1, green 2, blue 3, that
    // is 0xFF010203.
    palette[5] = KitRgbQuad{3, 2, 1, 0};
    const std::uint8_t indexed[] = {5};
    ASSERT_NE(KitDrawIndexed(canvas, indexed, 1, 1, 1, palette, 0, 1), 0);
    EXPECT_EQ(canvas.Pixel(0, 1), 0xFF010203u);

    palette[0] = KitRgbQuad{255, 255, 255, 0};
    palette[1] = KitRgbQuad{0, 0, 0, 0};
    const std::uint8_t bits[] = {0b01000000};  // 3 wide: white, black, white
    // Bits are taken from the top of the byte down: 0, 1, 0 give white, black, white. Drawn at x
    // -1, the black pixel lands at x 0 and the last white one at x 1.
    ASSERT_NE(KitDraw1Bit(canvas, bits, 3, 1, 1, palette, -1, 2), 0);  // first pixel clipped
    EXPECT_EQ(canvas.Pixel(0, 2), 0xFF000000u);
    EXPECT_EQ(canvas.Pixel(1, 2), 0xFFFFFFFFu);
}

TEST(KitDraw, TallPicturesArriveWhole)
{
    // More rows than one band: every row must land in its place.
    const int height = 150;
    std::vector<std::uint8_t> rgb(std::size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        rgb[std::size_t(y) * 3] = std::uint8_t(y);
    KitMemoryCanvas canvas(1, height);
    ASSERT_NE(KitDrawRgb24(canvas, rgb.data(), 1, height, 3, 0, 0), 0);
    for (int y = 0; y < height; ++y)
        ASSERT_EQ(canvas.Pixel(0, y), 0xFF000000u | (std::uint32_t(y) << 16)) << y;
}
