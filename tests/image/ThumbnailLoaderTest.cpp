/*
 * Checks the outcome CThumbnailLoader reports for each kind of file and the picture it leaves. It
 * covers a fitted picture, the pattern for files it cannot show, nothing for names without an
 * extension, and failure with the pattern for damaged or oversized files. The control is 150 x 100
 * unless a test asks for another size.
 */
#include "image/ThumbnailLoader.h"

#include "PreviewFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace PreviewFixtures;

namespace {
using Outcome = CThumbnailLoader::Outcome;

class ThumbnailLoaderTest : public ::testing::Test {
protected:
    // Every Load in a test reuses the same picture object, so each check reads the most recent
    // result.
    Outcome Load(const std::string& name, int width = 150, int height = 100)
    {
        return loader.Load(dir.File(name), width, height, picture);
    }

    TempDir dir;
    CThumbnailLoader loader;
    CBitmapImage picture;
};
}  // namespace

TEST_F(ThumbnailLoaderTest, AnHdrFileIsSampledByTheControlWidthThenFittedIntoTheInnerArea)
{
    CHdrImage hdr;
    MakeRampHdr(hdr, 3000, 2000);
    ASSERT_EQ(hdr.WriteRadiance(dir.File("big.HDR")), 0);
    // Sampling every 20th pixel loads 150 x 100, and fitting that into an inner area 98 high
    // shrinks the width to 147.
    ASSERT_EQ(Load("big.HDR"), CThumbnailLoader::THUMB_PICTURE);
    EXPECT_EQ(loader.GetLoadedSize().width, 150);  // every 20th pixel
    EXPECT_EQ(loader.GetLoadedSize().height, 100);
    EXPECT_EQ(picture.GetWidth(), 147);  // 150 x 100 scaled by 100 / 98
    EXPECT_EQ(picture.GetHeight(), 98);

    MakeRampHdr(hdr, 6, 4);  // smaller than the control: kept as it is
    ASSERT_EQ(hdr.WriteRadiance(dir.File("tiny.hdr")), 0);
    ASSERT_EQ(Load("tiny.hdr"), CThumbnailLoader::THUMB_PICTURE);
    EXPECT_EQ(picture.GetWidth(), 6);
    EXPECT_EQ(picture.GetHeight(), 4);
}

TEST_F(ThumbnailLoaderTest, FilesWithoutPicturesGetThePatternAndNamesWithoutExtensionNothing)
{
    WriteFileBytes(dir.File("notes.txt"), {'h', 'i'});
    EXPECT_EQ(Load("notes.txt"), CThumbnailLoader::THUMB_NO_THUMBNAIL);
    EXPECT_EQ(loader.GetLoadedSize().width, 100);
    // The pattern is 100 pixels wide and is fitted the same way, down to 98.
    EXPECT_EQ(picture.GetWidth(), 98);
    CBitmapImage pattern;
    ASSERT_EQ(CThumbnailLoader::MakeNoThumbnailPattern(pattern), 0);
    // The pattern has rows of 100 pixels at three bytes each.
    const std::uint8_t* p = pattern.GetPixels() + (std::size_t(7) * 100 + 30) * 3;  // row 7, column 30
    EXPECT_EQ(p[0], 210);
    EXPECT_EQ(p[1], 37);
    EXPECT_EQ(p[2], 30);

    WriteFileBytes(dir.File("README"), {'h', 'i'});
    // A name without an extension gets no picture at all, not the pattern. The dot in album.2024
    // shows that only the file's own name counts.
    EXPECT_EQ(Load("README"), CThumbnailLoader::THUMB_NOTHING);
    EXPECT_FALSE(picture.HasPixels());
    std::filesystem::create_directory(dir.File("album.2024"));
    WriteFileBytes(dir.File("album.2024/IMG_0001"), {'h', 'i'});
    EXPECT_EQ(Load("album.2024/IMG_0001"), CThumbnailLoader::THUMB_NOTHING);
}

TEST_F(ThumbnailLoaderTest, DamagedOrOversizedFilesFailWithThePatternInsteadOfDecoding)
{
    const std::string hugeHdr = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 60000 +X 60000\n";
    // A PNG header that promises 30000 x 30000 RGB pixels and nothing after it.
    const std::vector<std::uint8_t> hugePng = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                               0, 0, 0x75, 0x30, 0, 0, 0x75, 0x30, 8, 2, 0, 0, 0, 0x4A, 0x96, 0x2A, 0x1E};
    CHdrImage hdr;
    MakeRampHdr(hdr, 64, 64);
    ASSERT_EQ(hdr.WriteRadiance(dir.File("whole.hdr")), 0);
    std::vector<std::uint8_t> truncated = ReadFileBytes(dir.File("whole.hdr"));
    truncated.resize(truncated.size() / 2);

    // Each case fails at a different point: a header that promises too many pixels, data cut
    // short, contents that do not match the extension, an empty file, and text named as a raw
    // file.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"huge.hdr", std::vector<std::uint8_t>(hugeHdr.begin(), hugeHdr.end())},
        {"cut.hdr", truncated},
        {"huge.png", hugePng},
        {"huge.krv", hugePng},
        {"broken.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F'}},
        {"png-named.jpg", hugePng},
        {"empty.tif", {}},
        {"fake.nef", {'n', 'o', 't', ' ', 'r', 'a', 'w'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(dir.File(c.name), c.bytes);
        EXPECT_EQ(Load(c.name), CThumbnailLoader::THUMB_FAILED);
        EXPECT_EQ(loader.GetLoadedSize().width, 100);  // the pattern
    }
    // A file that does not exist is also THUMB_FAILED.
    EXPECT_EQ(Load("missing.jpg"), CThumbnailLoader::THUMB_FAILED);
}
