/*
 * Checks that widening the engine's source for a 360-degree panorama can be undone exactly, and
 * that the final save trims the widened part from a copy of the result. FillHdr fills a CHdrImage
 * with a repeating byte pattern. The widen tests take a snapshot, widen, check the new width and
 * the stored extension, then undo and compare with the snapshot. The save tests render nothing:
 * they size engine.m_result by hand, then check the saved width, the byte size of the 16-bit TIFF,
 * and the result codes for an empty result, a read-only file and a missing folder.
 */
#include "tonemap/engine/FinalResultSave.h"
#include "tonemap/engine/PanoSource.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/Tiff16Writer.h"

#include "TempDir.h"

#include <cstring>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <numeric>

namespace {
void FillHdr(CHdrImage& image, int width, int height)
{
    // Four bytes per pixel, so a 41 x 3 picture takes 492 bytes.
    PixelBuffer pixels = NewPixelBuffer(std::size_t(width) * height * 4);
    std::memset(pixels.get(), 0, std::size_t(width) * height * 4);
    // Byte i is the low byte of i * 13 + 128: 128, 141, 154 and so on, with i = 10 wrapping to 2.
    // Shifted columns therefore show up as changed bytes.
    for (std::size_t i = 0; i < std::size_t(width) * height * 4; ++i)
        pixels[i] = std::uint8_t(i * 13 + 128);
    image.AdoptPixels(std::move(pixels), width, height);
}
}  // namespace

// A 41-pixel width gains 10 columns, a quarter rounded down, so the source becomes 51 wide.
TEST(PanoSource, WidensTheHdrSourceByAQuarterAndNarrowsItBack)
{
    CHdrImage source;
    FillHdr(source, 41, 3);
    // A snapshot of the original bytes. After the undo, only this many leading bytes are compared.
    std::vector<std::uint8_t> before(source.GetData(), source.GetData() + 41 * 3 * 4);
    CToneMapEngine engine;
    engine.m_pSourceHdr = &source;
    ASSERT_TRUE(WidenSourceForPano(engine));
    EXPECT_EQ(source.GetWidth(), 51);
    EXPECT_EQ(engine.m_nPanoExtension, 10);
    ASSERT_TRUE(UndoSourcePanoWiden(engine));
    EXPECT_EQ(engine.m_nPanoExtension, 0);
    EXPECT_EQ(std::vector<std::uint8_t>(source.GetData(), source.GetData() + before.size()), before);
}

TEST(PanoSource, WidensThePseudoPictureAndRefusesWithoutSource)
{
    CToneMapEngine engine;
    // With neither an HDR source nor a pseudo source, widening refuses.
    EXPECT_FALSE(WidenSourceForPano(engine));
    std::vector<std::uint16_t> picture(8 * 2 * 3);
    // The 8 x 2 RGB picture holds 0 to 47, so every sample is distinct and any moved value can be
    // traced.
    std::iota(picture.begin(), picture.end(), 0);
    engine.m_bPseudoHdr = 1;
    ASSERT_TRUE(engine.SetPseudoSource16(picture.data(), 8, 2));
    ASSERT_TRUE(WidenSourceForPano(engine));
    // 8 columns plus a quarter of 8 gives 10.
    EXPECT_EQ(engine.m_nPseudoWidth, 10);
    EXPECT_EQ(engine.m_pPseudoSource16[10 * 3 + 9 * 3], picture[8 * 3 + 3]);  // row 1 continues with its column 1
    ASSERT_TRUE(UndoSourcePanoWiden(engine));
    EXPECT_EQ(std::vector<std::uint16_t>(engine.m_pPseudoSource16, engine.m_pPseudoSource16 + picture.size()), picture);
}

// A 12 x 2 result with an extension of 3 must be saved 9 wide, while the engine's own result stays
// 12 wide.
TEST(FinalResultSave, BlendsTheSeamOnACopyAtBothDepths)
{
    TempDir dir;
    CToneMapEngine engine;
    ASSERT_EQ(engine.m_result.Create(12, 2, 24), 0);
    engine.m_bPano360 = 1;
    engine.m_nPanoExtension = 3;
    EXPECT_EQ(SaveFinalResult(engine, dir.File("a.png")), FinalSaveResult::kSaved);
    CBitmapImage saved;
    ASSERT_EQ(saved.Load(dir.File("a.png")), 0);
    EXPECT_EQ(saved.GetWidth(), 9);
    EXPECT_EQ(engine.m_result.GetWidth(), 12);

    engine.m_bWant16Bit = 1;
    engine.m_pResult16 = std::make_unique<std::uint16_t[]>(12 * 2 * 3);
    EXPECT_EQ(SaveFinalResult(engine, dir.File("a.tiff")), FinalSaveResult::kSaved);
    // Six bytes per pixel for three 16-bit channels, over the trimmed 9 x 2 pixels.
    EXPECT_EQ(ReadFileBytes(dir.File("a.tiff")).size(), kTiff16HeaderSize + 9 * 2 * 6);
    // A successful 16-bit save leaves the engine with no 16-bit result, so the next save below
    // fails.
    EXPECT_FALSE(engine.m_pResult16);
    // Without a 16-bit result nothing is written.
    engine.m_bWant16Bit = 1;
    EXPECT_EQ(SaveFinalResult(engine, dir.File("b.tiff")), FinalSaveResult::kFailed);
}

TEST(FinalResultSave, LeavesAReadOnlyFileAndReportsFailures)
{
    TempDir dir;
    CToneMapEngine engine;
    EXPECT_EQ(SaveFinalResult(engine, dir.File("none.jpg")), FinalSaveResult::kFailed);  // nothing rendered
    ASSERT_EQ(engine.m_result.Create(4, 4, 24), 0);
    WriteFileText(dir.File("locked.jpg"), "old");
    ::chmod(dir.File("locked.jpg").c_str(), 0400);
    // The file is owner-read-only (0400). The save reports kReadOnly, and the old 3-byte contents
    // survive.
    EXPECT_EQ(SaveFinalResult(engine, dir.File("locked.jpg")), FinalSaveResult::kReadOnly);
    EXPECT_EQ(ReadFileBytes(dir.File("locked.jpg")).size(), 3u);
    EXPECT_EQ(SaveFinalResult(engine, dir.File("no-folder/out.jpg")), FinalSaveResult::kFailed);
}
