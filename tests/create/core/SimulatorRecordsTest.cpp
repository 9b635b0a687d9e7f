/*
 * Tests the simulator's records: choosing the reference exposure by EV, turning thumbnails into
 * exposure records, and merging thumbnails into an HDR image. Thumbnails are plain bitmaps filled
 * with a single byte value.
 */
#include <gtest/gtest.h>

#include "create/core/SimulatorRecords.h"
#include "image/BitmapImage.h"
#include "image/HdrImage.h"

namespace {

// For one bit per pixel, a two-entry palette is set with white at index 1, so a fill of 0xAA
// alternates between the two entries.
void Fill(CBitmapImage& picture, int width, int height, int bits, std::uint8_t value)
{
    picture.Create(width, height, bits);
    if (bits == 1) {
        picture.SetPaletteCount(2);
        picture.GetPalette()[1] = {255, 255, 255, 0};
    }
    std::fill(picture.GetPixels(), picture.GetPixels() + CBitmapImage::GetBufferSize(width, height, bits), value);
}

TEST(SimulatorRecords, ReferenceIsTheFirstOfTheSmallestMagnitudeBelow100)
{
    // Picks the index of the smallest absolute EV below 100, taking the first on ties: {1, -1, 3}
    // gives 0. If no EV qualifies or the list is empty, the result is -1.
    EXPECT_EQ(ChooseSimulatorReference({-2.0f, 0.0f, 2.0f}), 1);
    EXPECT_EQ(ChooseSimulatorReference({1.0f, -1.0f, 3.0f}), 0);
    EXPECT_EQ(ChooseSimulatorReference({3.0f, -1.0f, 1.0f}), 1);
    EXPECT_EQ(ChooseSimulatorReference({100.0f, -150.0f}), -1);
    EXPECT_EQ(ChooseSimulatorReference({}), -1);
}

TEST(SimulatorRecords, OnlyThumbnailsOfTheLastSizeTakePart)
{
    CBitmapImage landscape1, portrait, landscape2, oneBit;
    Fill(landscape1, 60, 40, 24, 90);
    Fill(portrait, 40, 60, 24, 90);
    Fill(landscape2, 60, 40, 24, 160);
    Fill(oneBit, 60, 40, 1, 0xAA);
    // The last thumbnail is 60 x 40, so the 40 x 60 portrait is dropped, while the 1-bit thumbnail
    // of the same size is kept.
    const SourceExposureList records = BuildSimulatorRecords(
        {{&landscape1, -1.0, "a"}, {&portrait, 0.0, "b"}, {&oneBit, 2.0, "c"}, {&landscape2, 1.0, "d"}});
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]->path, "a");
    EXPECT_EQ(records[1]->path, "c");  // the 1-bit thumbnail expanded to 3 bytes a pixel
    EXPECT_EQ(records[1]->pixels8.size(), 60u * 40u * 3u);
    EXPECT_TRUE(records[1]->pixels8[0] == 255 || records[1]->pixels8[0] == 0);
    EXPECT_EQ(records[2]->path, "d");
    EXPECT_TRUE(records[0]->reference);  // |-1| comes before |1|
    EXPECT_FALSE(records[2]->reference);
    // Record d, at EV 1, gets a factor of 2.
    EXPECT_FLOAT_EQ(records[2]->factor, 2.0f);

    CHdrImage merged;
    EXPECT_TRUE(MergeThumbnails({{&landscape1, -1.0, "a"}, {&oneBit, 2.0, "c"}}, merged));
    EXPECT_EQ(merged.GetWidth(), 60);
    const CBitmapImage empty;
    // A list containing an empty bitmap makes the merge fail.
    EXPECT_FALSE(MergeThumbnails({{&landscape1, 0.0, "a"}, {&empty, 0.0, "b"}}, merged));
    EXPECT_TRUE(BuildSimulatorRecords({}).empty());
}

}  // namespace
