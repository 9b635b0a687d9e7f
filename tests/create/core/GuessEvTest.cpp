#include <gtest/gtest.h>

#include "RawTiffBuilder.h"
#include "TempDir.h"
#include "create/core/GuessEv.h"
#include "image/BitmapImage.h"

namespace {

std::vector<GuessEvEntry> Unset(const std::vector<int>& brightness)
{
    std::vector<GuessEvEntry> entries;
    for (int b : brightness)
        entries.push_back({0.0, false, b});
    return entries;
}

TEST(GuessEv, GivesUnsetPicturesOneEvPer32LevelsCutToHundredths)
{
    const struct {
        const char* name;
        std::vector<int> brightness;
        std::vector<double> evs;
    } cases[] = {
        // 100 is nearer to 128 than 160: it is the reference; 60 / 32 = 1.875 is cut to 1.87.
        {"two", {160, 100}, {1.87, 0.0}},
        {"three", {200, 40, 128}, {2.25, -2.75, 0.0}},
        // A tie at 128 goes to the brighter of the two middle pictures.
        {"tie", {112, 144}, {-1.0, 0.0}},
        // Fourteen pictures: no comparison, sorted entry 6 (brightness 60) is the reference.
        {"fourteen", {0, 10, 20, 30, 40, 50, 60, 128, 129, 130, 131, 132, 133, 134}, {-1.87, -1.56, -1.25, -0.93,
                                                                                      -0.62, -0.31, 0.0, 2.12, 2.15,
                                                                                      2.18, 2.21, 2.25, 2.28, 2.31}},
        // Equal brightness keeps its order and gives equal EVs.
        {"equal", {90, 90, 90}, {0.0, 0.0, 0.0}},
    };
    for (const auto& c : cases) {
        auto entries = Unset(c.brightness);
        GuessEvs(entries);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_NEAR(entries[i].ev, c.evs[i], 1e-9) << c.name << " " << i;
            EXPECT_TRUE(entries[i].evSet);
        }
    }
}

TEST(GuessEv, SetEntriesKeepTheirEvAndStillCountForTheReference)
{
    std::vector<GuessEvEntry> entries = {{0.0, true, 40}, {-1.5, true, 128}, {0.0, false, 200}};
    GuessEvs(entries);
    EXPECT_EQ(entries[0].ev, 0.0);
    EXPECT_EQ(entries[1].ev, -1.5);
    EXPECT_NEAR(entries[2].ev, 2.25, 1e-9);
}

TEST(GuessEv, ReferenceIndex)
{
    EXPECT_EQ(GuessReferenceIndex({10, 20}), 1);            // 20 nearer to 128
    EXPECT_EQ(GuessReferenceIndex({10, 20, 30}), 1);
    EXPECT_EQ(GuessReferenceIndex({10, 120, 140, 150}), 1);  // r = 1 against r + 1: 8 < 12
    EXPECT_EQ(GuessReferenceIndex({1, 2, 3, 4, 5}), 2);
    EXPECT_EQ(GuessReferenceIndex(std::vector<int>(12, 128)), 6);  // ties go up
    EXPECT_EQ(GuessReferenceIndex(std::vector<int>(14, 128)), 6);  // above twelve: no comparison
}

TEST(GuessEv, BrightnessOfRgbAndOfOneBitPictures)
{
    CBitmapImage grey;
    ASSERT_EQ(grey.Create(4, 2, 24), 0);
    std::fill(grey.GetPixels(), grey.GetPixels() + 24, std::uint8_t(100));
    grey.GetPixels()[0] = 255;  // one channel brighter: the mean moves by 155 / 24
    EXPECT_EQ(MeasureBrightness(grey), int((100.0 * 24 + 155) / 24.0));

    // Half the pixels white through a two-entry palette.
    CBitmapImage bits;
    ASSERT_EQ(bits.Create(8, 2, 1), 0);
    bits.SetPaletteCount(2);
    bits.GetPalette()[1] = {255, 255, 255, 0};
    for (int row = 0; row < 2; ++row)
        bits.GetPixels()[row * bits.GetRowBytes()] = 0xF0;
    EXPECT_EQ(MeasureBrightness(bits), 127);
    EXPECT_EQ(MeasureBrightness(CBitmapImage()), 0);
}

TEST(GuessEv, QuickAndThoroughPassesReadThePictureOrReportFailure)
{
    TempDir dir;
    CBitmapImage picture;
    ASSERT_EQ(picture.Create(300, 200, 24), 0);
    std::fill(picture.GetPixels(), picture.GetPixels() + 300 * 200 * 3, std::uint8_t(64));
    ASSERT_EQ(picture.Save(dir.File("grey.png")), 0);
    EXPECT_EQ(MeasureQuick(dir.File("grey.png"), nullptr), 64);
    CBitmapImage fitted;
    EXPECT_EQ(MeasureThorough(dir.File("grey.png"), 152, 114, fitted), 64);
    EXPECT_EQ(fitted.GetWidth(), 150);  // fitted into the box less its border, never enlarged
    EXPECT_EQ(fitted.GetHeight(), 100);
    EXPECT_EQ(MeasureQuick(dir.File("missing.png"), nullptr), -1);
    EXPECT_EQ(MeasureThorough(dir.File("missing.nef"), 152, 114, fitted), -1);
    EXPECT_FALSE(fitted.HasPixels());
    // A RAW file without an embedded thumbnail is decoded whole, and leaves nothing beside it.
    WriteFileBytes(dir.File("shot.dng"), MakeTestDng(64, 48, 1));
    EXPECT_GE(MeasureThorough(dir.File("shot.dng"), 152, 114, fitted), 0);
    EXPECT_EQ(fitted.GetWidth(), 64);
    EXPECT_EQ(dir.EntryCount(), 2);
}

}  // namespace
