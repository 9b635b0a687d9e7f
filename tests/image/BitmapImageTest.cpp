/*
 * Tests CBitmapImage in memory: buffer sizes per bit depth, refusal of calls on an image without
 * pixels, 1-bit expansion through a palette, moving pixels between images, and resampling checked
 * against the KitResize functions called directly. It also covers the nearest palette entry chosen
 * by Fill and the raw-extension check on paths.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "image/BitmapImage.h"
#include "platform/kit/KitError.h"
#include "platform/kit/resize/KitResize.h"

namespace {

// Bytes i * 7 wrap modulo 256, which gives varied but reproducible pixel data.
std::vector<std::uint8_t> Ramp(std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = std::uint8_t(i * 7);
    return bytes;
}

}  // namespace

TEST(BitmapImage, RowBytesAndBufferSizesFollowTheDepth)
{
    CBitmapImage image;
    ASSERT_EQ(image.Create(9, 3, 1), 0);
    // Nine 1-bit pixels need 2 bytes per row, with no padding to 4 bytes. So 3 rows take 6 bytes,
    // 8 bits take 27 and 24 bits take 81.
    EXPECT_EQ(image.GetRowBytes(), 2);
    EXPECT_EQ(CBitmapImage::GetBufferSize(9, 3, 1), 6u);
    EXPECT_EQ(CBitmapImage::GetBufferSize(9, 3, 8), 27u);
    EXPECT_EQ(CBitmapImage::GetBufferSize(9, 3, 24), 81u);
    // A 16-bit depth is refused and leaves no pixels.
    EXPECT_EQ(image.Create(9, 3, 16), KIT_ERR_BAD_PARAM);
    EXPECT_FALSE(image.HasPixels());
    EXPECT_EQ(image.Create(70000, 2, 24), KIT_ERR_BAD_PARAM);
}

TEST(BitmapImage, OperationsWithoutPixelsReturnFiveAndChangeNothing)
{
    CBitmapImage empty, other;
    EXPECT_EQ(empty.Fill(0), KIT_ERR_BAD_PARAM);
    EXPECT_EQ(empty.Resize(4, 4, 0), KIT_ERR_BAD_PARAM);
    EXPECT_EQ(empty.ExpandTo24(other), KIT_ERR_BAD_PARAM);
    // Without pixels, Save returns the parameter error before the bad folder path matters.
    EXPECT_EQ(empty.Save("/nonexistent/x.png"), KIT_ERR_BAD_PARAM);
    EXPECT_EQ(other.TakePixels(empty), KIT_ERR_BAD_PARAM);
    EXPECT_EQ(other.AttachPixels(nullptr, 1, 1, 24, 0, nullptr), KIT_ERR_BAD_PARAM);
}

TEST(BitmapImage, OneBitExpandsThroughItsPalette)
{
    CBitmapImage bits;
    ASSERT_EQ(bits.Create(3, 1, 1), 0);
    // Bits are read from the most significant bit, so the three pixels have indices 0, 1 and 0.
    bits.GetPixels()[0] = 0b01000000;
    // Palette channels are listed in the opposite order to the pixel bytes, so entry 0 expands to
    // 10, 20, 30.
    bits.GetPalette()[0] = {30, 20, 10, 0};
    bits.GetPalette()[1] = {3, 2, 1, 0};
    bits.SetPaletteCount(2);
    bits.SetFileType(IMAGE_TIFF_1);
    CBitmapImage rgb;
    ASSERT_EQ(bits.ExpandTo24(rgb), 0);
    const std::uint8_t expected[] = {10, 20, 30, 1, 2, 3, 10, 20, 30};
    EXPECT_EQ(std::memcmp(rgb.GetPixels(), expected, 9), 0);
    EXPECT_EQ(rgb.GetFileType(), IMAGE_TIFF_1);

    CBitmapImage indexed;
    // Converting to 8 bits gives a full 256-entry palette while keeping index 1 for the middle
    // pixel.
    ASSERT_EQ(bits.ToIndexed8(indexed), 0);
    EXPECT_EQ(indexed.GetPaletteCount(), 256);
    EXPECT_EQ(indexed.GetPixels()[1], 1);
}

TEST(BitmapImage, TakePixelsMovesTheBlock)
{
    CBitmapImage source, target;
    const auto rgb = Ramp(12);
    ASSERT_EQ(source.CreateFromRgb24(rgb.data(), 2, 2), 0);
    source.SetResolution(72, 72, RES_UNIT_INCH);
    ASSERT_EQ(target.TakePixels(source), 0);
    EXPECT_FALSE(source.HasPixels());
    EXPECT_EQ(target.GetWidth(), 2);
    EXPECT_EQ(target.GetResolution().x, 72);
    EXPECT_EQ(std::memcmp(target.GetPixels(), rgb.data(), 12), 0);
}

TEST(BitmapImage, ResampleToTheSameSizeCopiesExactlyInEveryMode)
{
    CBitmapImage source;
    const auto rgb = Ramp(5 * 4 * 3);
    ASSERT_EQ(source.CreateFromRgb24(rgb.data(), 5, 4), 0);
    // Modes 0 through 7 must all copy the pixels exactly when the size stays the same.
    for (int mode = 0; mode <= 7; ++mode) {
        CBitmapImage copy;
        ASSERT_EQ(copy.Resample(source, 5, 4, mode), 0);
        EXPECT_EQ(std::memcmp(copy.GetPixels(), rgb.data(), rgb.size()), 0) << mode;
    }
}

TEST(BitmapImage, ModeTwoUsesTheBoxAverageOnlyWhenNothingGrows)
{
    CBitmapImage source;
    const auto rgb = Ramp(200 * 100 * 3);
    ASSERT_EQ(source.CreateFromRgb24(rgb.data(), 200, 100), 0);
    CBitmapImage result;
    // 200 x 100 to 100 x 150 grows the height, so mode 2 must match bilinear exactly. The next
    // call shrinks both sides and must match the box average. Strides are width * 3: 600 and 300.
    ASSERT_EQ(result.Resample(source, 100, 150, 2), 0);
    std::vector<std::uint8_t> bilinear(100 * 150 * 3);
    ASSERT_NE(KitResizeBilinear(rgb.data(), 200, 100, 600, bilinear.data(), 100, 150, 300, 3), 0);
    EXPECT_EQ(std::memcmp(result.GetPixels(), bilinear.data(), bilinear.size()), 0);

    ASSERT_EQ(result.Resample(source, 100, 50, 2), 0);
    std::vector<std::uint8_t> box(100 * 50 * 3);
    ASSERT_NE(KitResizeBoxAverage(rgb.data(), 200, 100, 600, box.data(), 100, 50, 300, 3), 0);
    EXPECT_EQ(std::memcmp(result.GetPixels(), box.data(), box.size()), 0);
}

TEST(BitmapImage, FillUsesTheNearestPaletteEntryAtEightBits)
{
    CBitmapImage image;
    ASSERT_EQ(image.Create(2, 2, 8), 0);
    image.GetPalette()[0] = {0, 0, 0, 0};
    image.GetPalette()[1] = {0, 0, 200, 0};  // red 200
    image.SetPaletteCount(2);
    // Pure red 255 is closer to entry 1, whose red is 200 (55² + 10² = 3125), than to black (255²
    // + 10² = 65125).
    ASSERT_EQ(image.Fill(KitRgb(255, 10, 0)), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(image.GetPixels()[i], 1);
}

TEST(BitmapImage, RawExtensionsAreRecognisedByTheLastExtensionOnly)
{
    // Upper and lower case extensions are both accepted here; only the text after the last dot
    // counts.
    EXPECT_TRUE(CBitmapImage::IsRawExtension("/photos/IMG_0001.CR2"));
    EXPECT_TRUE(CBitmapImage::IsRawExtension("shot.hdr"));
    EXPECT_FALSE(CBitmapImage::IsRawExtension("/photos/nodot"));
    EXPECT_FALSE(CBitmapImage::IsRawExtension("/photos/IMG.nef.jpg"));
}
