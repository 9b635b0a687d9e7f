/*
 * Checks the 1-bit row helpers and KitFillRect: unpacking and repacking a 9-pixel row, counting
 * set and clear pixels while ignoring row padding, and filling a clipped rectangle at 24, 1 and 8
 * bits, with 16 bits refused.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/kit/draw/KitFill.h"
#include "platform/kit/pixels/KitBitOps.h"

TEST(KitBitOps, UnpackAndPackNineWideRows)
{
    // Pixels run from the high bit down: 0b10110000 gives 1,0,1,1,0,0,0,0, and the next byte's top
    // bit is the ninth pixel.
    const std::uint8_t packed[2] = {0b10110000, 0b10000000};
    std::vector<std::uint8_t> unpacked(9);
    KitUnpack1BitRow(packed, 9, unpacked.data());
    EXPECT_EQ(unpacked, (std::vector<std::uint8_t>{1, 0, 1, 1, 0, 0, 0, 0, 1}));
    // Starting from all ones shows that packing clears the seven padding bits of the second byte.
    std::uint8_t repacked[2] = {0xFF, 0xFF};
    KitPack1BitRow(unpacked.data(), 9, repacked);
    EXPECT_EQ(repacked[0], packed[0]);
    EXPECT_EQ(repacked[1], packed[1]);
}

TEST(KitBitOps, CountsIgnorePaddingBits)
{
    // Width 3: the padding bits of every row are set and must not count.
    const std::uint8_t rows[2] = {0b10111111, 0b11111111};
    std::uint64_t zeros = 0, ones = 0;
    ASSERT_NE(KitCount1BitPixels(rows, 3, 2, 1, &zeros, &ones), 0);
    EXPECT_EQ(ones, 5u);
    EXPECT_EQ(zeros, 1u);
}

TEST(KitFill, FillsOnlyTheClippedRectangleAtEachDepth)
{
    std::vector<std::uint8_t> rgb(3 * 3 * 2, 0);
    // Only pixel (2,1) lies inside the clipped rectangle, so its three bytes at 9 + 6 take the
    // colour low byte first.
    ASSERT_NE(KitFillRect(rgb.data(), 3, 2, 9, 24, KitRect{2, 1, 10, 10}, 0x00332211u), 0);
    EXPECT_EQ(rgb[9 + 6], 0x11);
    EXPECT_EQ(rgb[9 + 7], 0x22);
    EXPECT_EQ(rgb[9 + 8], 0x33);
    EXPECT_EQ(rgb[9 + 5], 0);
    EXPECT_EQ(rgb[6], 0);

    std::vector<std::uint8_t> bits(2, 0);  // 10 wide, one row
    // The rectangle is left, top, right, bottom, with right exclusive: -5 to 9 clips to pixels 0
    // to 8, giving 0xFF and then 0x80.
    ASSERT_NE(KitFillRect(bits.data(), 10, 1, 2, 1, KitRect{-5, 0, 9, 1}, 1), 0);
    EXPECT_EQ(bits[0], 0xFF);
    EXPECT_EQ(bits[1], 0x80);
    // Clearing pixels 1 and 2 turns 0xFF into 1001 1111, which is 0x9F.
    ASSERT_NE(KitFillRect(bits.data(), 10, 1, 2, 1, KitRect{1, 0, 3, 1}, 0), 0);
    EXPECT_EQ(bits[0], 0x9F);

    std::vector<std::uint8_t> indexed(4, 0);
    ASSERT_NE(KitFillRect(indexed.data(), 2, 2, 2, 8, KitRect{0, 0, 2, 2}, 7), 0);
    EXPECT_EQ(indexed, (std::vector<std::uint8_t>{7, 7, 7, 7}));
    EXPECT_EQ(KitFillRect(indexed.data(), 2, 2, 2, 16, KitRect{0, 0, 2, 2}, 7), 0);
}
