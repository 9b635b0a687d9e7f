/*
 * Tests CDisplayDib, a 32-bit bitmap with a 40-byte info header. Creating it zeroes the bits;
 * creating it again at the same size keeps the same memory; an invalid size leaves no bitmap.
 * Drawing onto a KitMemoryCanvas must put the bitmap's bottom row last, including across more than
 * one drawing band.
 */
#include <gtest/gtest.h>

#include "image/DisplayDib.h"
#include "platform/kit/draw/KitMemoryCanvas.h"

TEST(DisplayDib, CreateDescribesA32BitBottomUpBitmap)
{
    CDisplayDib dib;
    EXPECT_FALSE(dib.IsValid());
    dib.Create(7, 3);
    ASSERT_TRUE(dib.IsValid());
    const DibInfoHeader* header = dib.GetHeader();
    ASSERT_TRUE(header);
    // The header uses the 40-byte layout. A positive height means rows are stored from the bottom,
    // and compression 0 means uncompressed.
    EXPECT_EQ(40u, header->biSize);
    EXPECT_EQ(7, header->biWidth);
    EXPECT_EQ(3, header->biHeight);
    EXPECT_EQ(1, header->biPlanes);
    EXPECT_EQ(32, header->biBitCount);
    EXPECT_EQ(0u, header->biCompression);
    EXPECT_EQ(32, dib.GetBitCount());
    for (int i = 0; i < 7 * 3 * 4; ++i)
        ASSERT_EQ(0, dib.GetBits()[i]);
}

TEST(DisplayDib, SameSizeOnlyClearsAnotherSizeReplaces)
{
    CDisplayDib dib;
    dib.Create(4, 4);
    const DibInfoHeader* header = dib.GetHeader();
    const std::uint8_t* bits = dib.GetBits();
    dib.GetBits()[5] = 99;
    // The same size keeps the header and bits pointers but zeroes the bits again.
    dib.Create(4, 4);
    EXPECT_EQ(header, dib.GetHeader());
    EXPECT_EQ(bits, dib.GetBits());
    EXPECT_EQ(0, dib.GetBits()[5]);

    dib.Create(5, 2);
    EXPECT_EQ(5, dib.GetHeader()->biWidth);
    EXPECT_EQ(2, dib.GetHeight());

    // After Free the size is 0, but the bit count still reports 32.
    dib.Free();
    EXPECT_FALSE(dib.IsValid());
    EXPECT_EQ(nullptr, dib.GetHeader());
    EXPECT_EQ(0, dib.GetWidth());
    EXPECT_EQ(32, dib.GetBitCount());
}

TEST(DisplayDib, SizeBeyondTheLimitsLeavesNoBitmap)
{
    CDisplayDib dib;
    dib.Create(3, 3);
    // A size that is too wide or empty drops the bitmap that was held before.
    dib.Create(70000, 2);
    EXPECT_FALSE(dib.IsValid());
    dib.Create(0, 5);
    EXPECT_FALSE(dib.IsValid());
}

TEST(DisplayDib, DrawPutsTheBottomRowLast)
{
    // Taller than one drawing band, so the bands must line up.
    const int width = 3, height = 130;
    CDisplayDib dib;
    dib.Create(width, height);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = dib.GetBits() + (std::size_t(row) * width + x) * 4;
            pixel[0] = std::uint8_t(x);    // blue
            pixel[1] = std::uint8_t(row);  // green: the bitmap row, counted from the bottom
            pixel[2] = 200;                // red
        }
    // The canvas starts opaque black and is one column wider than the picture on each side...
    // drawing at (2, 1) must leave column 1 and row 0 black.
    KitMemoryCanvas canvas(width + 2, height + 1, 0xFF000000u);
    dib.Draw(&canvas, 2, 1);
    EXPECT_EQ(0xFF000000u, canvas.Pixel(1, 1));
    EXPECT_EQ(0xFF000000u, canvas.Pixel(2, 0));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(0xFFC80000u | std::uint32_t(height - 1 - y) << 8 | std::uint32_t(x), canvas.Pixel(x + 2, y + 1))
                << x << "," << y;
}
