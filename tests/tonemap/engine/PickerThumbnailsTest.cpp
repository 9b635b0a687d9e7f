// Filter and Kelvin picker thumbnails and the captions a pick gives the buttons.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/base/DataFolder.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/finishing/PickerIcons.h"
#include "tonemap/engine/finishing/PickerItems.h"

namespace {

void MakeColourful(CBitmapImage& image, int width, int height)
{
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = std::uint8_t((i * 37 + i / 3 * 11) % 256);
    image.CreateFromRgb24(rgb.data(), width, height);
}

bool SamePixels(const CBitmapImage& a, const CBitmapImage& b)
{
    // Compares width * height * 3 bytes, sized by a. Both images are created the same size here.
    return std::memcmp(a.GetPixels(), b.GetPixels(), std::size_t(a.GetWidth()) * a.GetHeight() * 3) == 0;
}

TEST(PickerThumbnails, NeutralItemsEqualTheReference)
{
    CToneMapEngine engine;
    CBitmapImage reference, work;
    MakeColourful(reference, 40, 25);
    work.Create(40, 25, 24);
    // Filter 0 and Kelvin 0 are neutral and must reproduce the reference. Kelvin 1 must change it.
    engine.RenderFilterThumbnail(reference, work, 0);
    EXPECT_TRUE(SamePixels(reference, work));
    engine.RenderKelvinThumbnail(reference, work, 0);
    EXPECT_TRUE(SamePixels(reference, work));
    engine.RenderKelvinThumbnail(reference, work, 1);
    EXPECT_FALSE(SamePixels(reference, work));
}

TEST(PickerThumbnails, GreyAndSepiaFilters)
{
    CToneMapEngine engine;
    CBitmapImage reference, work;
    MakeColourful(reference, 30, 20);
    work.Create(30, 20, 24);
    engine.RenderFilterThumbnail(reference, work, 1);
    const std::uint8_t* p = work.GetPixels();
    for (int i = 0; i < 30 * 20; ++i, p += 3)
        ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << i;
    CBitmapImage grey;
    grey.CopyFrom(work);
    engine.RenderFilterThumbnail(reference, work, 8);
    p = work.GetPixels();
    const std::uint8_t* g = grey.GetPixels();
    for (int i = 0; i < 30 * 20; ++i, p += 3, g += 3) {
        // Filter 8 tints the grey of filter 1: first channel +30 capped at 255, second unchanged,
        // third -30 floored at 0. Grey 240 becomes 255, 240, 210.
        ASSERT_EQ(p[0], std::min(g[0] + 30, 255)) << i;
        ASSERT_EQ(p[1], g[0]) << i;
        ASSERT_EQ(p[2], std::max(g[0] - 30, 0)) << i;
    }
}

TEST(PickerThumbnails, MatchRunsWithoutItsGreyStepAndStaysOn)
{
    CToneMapEngine engine;
    CBitmapImage reference, work;
    MakeColourful(reference, 30, 20);
    work.Create(30, 20, 24);
    for (int i = 0; i < 256; ++i) {
        // Channel 0 jumps to 1 at 200, channel 1 rises linearly, and channel 2 jumps at 30.
        engine.m_colorMatch.m_matchCdf[0][i] = i < 200 ? 0.0 : 1.0;  // a warm reference
        engine.m_colorMatch.m_matchCdf[1][i] = (i + 1) / 256.0;
        engine.m_colorMatch.m_matchCdf[2][i] = i < 30 ? 0.0 : 1.0;
    }
    engine.m_bColorMatch = 1;
    engine.RenderFilterThumbnail(reference, work, 0);
    // With colour matching on, even the neutral filter changes the thumbnail. Rendering it must
    // leave m_bColorMatch set.
    EXPECT_FALSE(SamePixels(reference, work));
    EXPECT_EQ(engine.m_bColorMatch, 1);
    // At strength 0, the match leaves the thumbnail equal to the reference.
    engine.m_nMatchStrengthPos = 0;
    engine.RenderFilterThumbnail(reference, work, 0);
    EXPECT_TRUE(SamePixels(reference, work));
}

TEST(PickerItems, CaptionsAndIndices)
{
    const struct {
        int index;
        const char* filter;
        const char* kelvin;
    } cases[] = {
        {0, "Filter: Color", "Kelvin"},
        {1, "Filter: B/W", "3200K"},
        {25, "Filter: Pen & Ink", "Kelvin"},
        {35, "Filter: Color", "30000K"},
        {-1, "Filter: Color", "Kelvin"},
        {36, "Filter: Color", "Kelvin"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FilterCaptionText(c.index), c.filter) << c.index;
        // Index 25 is skipped for Kelvin. Indices outside 0 to 35 fall back to the captions of
        // item 0.
        if (c.index != 25)
            EXPECT_EQ(KelvinCaptionText(c.index), c.kelvin) << c.index;
    }
    EXPECT_EQ(KelvinItemName(0), "(Default)");
    EXPECT_EQ(KelvinItemName(35), "30000K");
}

}  // namespace

namespace {
// The shipped icons are the generator's output, 24-bit PNG whatever their extension.
TEST(PickerIcons, ShippedFilesAreTheGeneratedIcons)
{
    for (int i = 0; i < kPickerIconCount; ++i) {
        const std::string path = ProgramDataFolderPath() + "/" + kPickerIconFiles[i];
        CBitmapImage shipped;
        // Every icon must be PNG by content, 24-bit and kPickerIconSide wide, with bytes equal to
        // what DrawPickerIcon draws for its index.
        ASSERT_EQ(DetectFileType(path), IMAGE_PNG) << path;
        ASSERT_EQ(shipped.Load(path, IMAGE_PNG), 0) << path;
        ASSERT_EQ(shipped.GetBits(), 24);
        ASSERT_EQ(shipped.GetWidth(), kPickerIconSide);
        const std::vector<std::uint8_t> drawn = DrawPickerIcon(i);
        EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), shipped.GetPixels())) << path;
    }
}
}  // namespace
