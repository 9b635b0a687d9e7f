/*
 * Tests for the camera raw helpers: 8-bit copying of 16-bit values, thumbnail naming and
 * extraction, exposure-bias lookup in EXIF, maker notes and CIFF heaps, and decoding of DNG-style
 * files built with RawTiffBuilder. Byte-level helpers assemble small TIFF and CIFF files in memory
 * and hand them to ReadRawExposureBias through a temporary stream. Another helper builds a
 * lossless-JPEG DNG whose tiles all point at one short stream. The fixture gives each decode test
 * its own TempDir.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "RawTiffBuilder.h"
#include "TempDir.h"
#include "image/BitmapImage.h"
#include "image/RawDecode.h"
#include "image/RawExposureBias.h"

namespace {

using B = RawTiffBuilder;
// The size of the grey JPEG that SmallJpeg writes, which ExpectThumbnail checks extracted
// thumbnails against.
constexpr int kThumbWidth = 160, kThumbHeight = 120;

// Writes the bytes to a temporary file and asks ReadRawExposureBias for the bias under the given
// maker string; found, when passed, is handed on to the reader.
float BiasOf(const std::vector<std::uint8_t>& bytes, const std::string& make, bool* found = nullptr)
{
    std::FILE* file = std::tmpfile();
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    const float bias = ReadRawExposureBias(file, make, found);
    std::fclose(file);
    return bias;
}

// A Canon shot-information record of 30 words with word 17 set.
std::vector<std::uint8_t> ShotInfo(unsigned word17)
{
    // 30 little-endian words take 60 bytes, so word 17 sits at bytes 34 and 35, low byte first.
    std::vector<std::uint8_t> record(60, 0);
    record[34] = std::uint8_t(word17), record[35] = std::uint8_t(word17 >> 8);
    return record;
}

// TIFF with an EXIF directory holding an optional ExposureBiasValue and a Canon maker note.
std::vector<std::uint8_t> ExifWithMakerNote(bool withBias, unsigned word17)
{
    // Directory 0 links to directory 1 through the EXIF pointer entry, and directory 1 links to
    // the maker note in directory 2. That directory's entry of 30 shorts refers to the ShotInfo
    // blob.
    B tiff;
    tiff.directories.resize(3);
    tiff.directories[0].entries.push_back({0x8769, B::LONG, 1, {}, 1});
    if (withBias)
        tiff.directories[1].entries.push_back({37380, B::SRATIONAL, 1, B::Longs({-1, 3})});
    tiff.directories[1].entries.push_back({0x927C, B::UNDEFINED, 1, {}, 2});
    tiff.directories[2].entries.push_back({4, B::SHORT, 30, {}, 1000});
    tiff.blobs.push_back(ShotInfo(word17));
    return tiff.Build();
}

// A CIFF file whose heap holds the exposure value record 0x5814.
std::vector<std::uint8_t> CiffWithExposure(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    // The 14-byte header holds the little-endian byte order, the header length 14, then the HEAP
    // and CCDR tags, and the heap follows.
    std::vector<std::uint8_t> file = {'I', 'I', 14, 0, 0, 0, 'H', 'E', 'A', 'P', 'C', 'C', 'D', 'R'};
    // heap: table at offset 0 of the heap: count 1, record {0x5814, value, 0}, then the table offset
    const std::vector<std::uint8_t> heap = {1, 0, 0x14, 0x58, std::uint8_t(bits), std::uint8_t(bits >> 8),
                                            std::uint8_t(bits >> 16), std::uint8_t(bits >> 24), 0, 0, 0, 0, 0, 0, 0, 0};
    // The heap is 16 bytes: a 2-byte count, one 10-byte record with the float's bits
    // little-endian, and the 4-byte table offset 0.
    file.insert(file.end(), heap.begin(), heap.end());
    return file;
}

std::vector<std::uint8_t> SmallJpeg(const TempDir& dir)
{
    CBitmapImage image;
    // The image is 160 × 120 with every RGB byte 90. The JPEG stays in dir as thumbsource.jpg,
    // which later tests also use as an ordinary non-raw picture.
    const std::vector<std::uint8_t> rgb(kThumbWidth * kThumbHeight * 3, 90);
    image.CreateFromRgb24(rgb.data(), kThumbWidth, kThumbHeight);
    image.Save(dir.File("thumbsource.jpg"));
    return ReadFileBytes(dir.File("thumbsource.jpg"));
}

// The thumbnail as written: the embedded JPEG (with the camera's EXIF block put in front).
void ExpectThumbnail(const std::string& path)
{
    CBitmapImage thumb;
    ASSERT_EQ(thumb.Load(path), 0) << path;
    EXPECT_EQ(thumb.GetFileType(), IMAGE_JPEG);
    EXPECT_EQ(thumb.GetWidth(), kThumbWidth);
    EXPECT_EQ(thumb.GetHeight(), kThumbHeight);
}

}  // namespace

TEST(RawCopy, EightBitValuesAreTheTopBitsBelow16384AndWhiteAbove)
{
    const std::uint16_t in[] = {0, 64, 16319, 16320, 16383, 16384, 65535};
    std::uint8_t out[7];
    // Values below 16384 drop their low six bits, so 64 → 1, 16319 → 254 and 16320 → 255; 16383
    // and everything above give 255.
    RawCopyRgb8(in, 7, out);
    const std::uint8_t expected[] = {0, 1, 254, 255, 255, 255, 255};
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 7), std::vector<std::uint8_t>(expected, expected + 7));
}

TEST(RawThumbnail, NameComesFromTheFileNameOnly)
{
    // Only the last extension of the file name is replaced, by ".thumb" plus the given extension.
    // A dot in a folder name is ignored, and a name without an extension gets the suffix appended.
    EXPECT_EQ(RawThumbnailPath("/photos/IMG_0001.CR2", ".jpg"), "/photos/IMG_0001.thumb.jpg");
    EXPECT_EQ(RawThumbnailPath("/photos.2024/IMG_0001", ".jpg"), "/photos.2024/IMG_0001.thumb.jpg");
    EXPECT_EQ(RawThumbnailPath("shot.tar.nef", ".ppm"), "shot.tar.thumb.ppm");
}

TEST(RawExposureBias, ExplicitValuesWinAndTheCanonNoteFillsIn)
{
    // Word 17 of the note gives −2 for 65472 and 1 for 32, and an explicit ExposureBiasValue
    // overrides it. A maker string that differs other than in letter case gets 0, while a CIFF
    // record is read directly. A TIFF header whose first directory lies far past the end, or an
    // empty file, also gives 0.
    EXPECT_FLOAT_EQ(BiasOf(ExifWithMakerNote(false, 65472), "Canon"), -2.0f);
    EXPECT_FLOAT_EQ(BiasOf(ExifWithMakerNote(false, 32), "CANON"), 1.0f);
    EXPECT_NEAR(BiasOf(ExifWithMakerNote(true, 65472), "Canon"), -1.0 / 3.0, 1e-6);
    EXPECT_FLOAT_EQ(BiasOf(ExifWithMakerNote(false, 65472), "Nikon"), 0.0f);
    EXPECT_FLOAT_EQ(BiasOf(ExifWithMakerNote(false, 65472), "Canon Inc."), 0.0f);
    EXPECT_FLOAT_EQ(BiasOf(CiffWithExposure(-0.5f), "Canon"), -0.5f);
    EXPECT_FLOAT_EQ(BiasOf({'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F}, "Canon"), 0.0f);
    EXPECT_FLOAT_EQ(BiasOf({}, "Canon"), 0.0f);
}

TEST(RawExposureBias, LoopingAndTruncatedDirectoriesEndQuietly)
{
    B tiff;
    tiff.directories.resize(2);
    tiff.directories[0].entries.push_back({0x8769, B::LONG, 1, {}, 1});
    tiff.directories[1].entries.push_back({0x8769, B::LONG, 1, {}, 0});  // back to the first
    // Directory 1 points back to directory 0, so the reader must end the loop; the file is then
    // cut short by 6 bytes.
    std::vector<std::uint8_t> bytes = tiff.Build();
    EXPECT_FLOAT_EQ(BiasOf(bytes, "Canon"), 0.0f);
    bytes.resize(bytes.size() - 6);
    EXPECT_FLOAT_EQ(BiasOf(bytes, "Canon"), 0.0f);
}

class RawDecodeTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(RawDecodeTest, DecodesTheCameraColourAtFullSizeWithTheRotationApplied)
{
    // A 64 × 48 test DNG comes back as 48 × 64 because the rotation swaps the sides. The centre
    // pixel must have red above green and green above blue.
    WriteFileBytes(dir.File("shot.dng"), MakeTestDng(64, 48, 6));
    int width = 0, height = 0;
    auto rgb = RawDecode16(dir.File("shot.dng"), width, height);
    ASSERT_TRUE(rgb);
    EXPECT_EQ(width, 48);
    EXPECT_EQ(height, 64);
    const std::uint16_t* centre = &rgb[(std::size_t(height / 2) * width + width / 2) * 3];
    EXPECT_GT(centre[0], centre[1]);
    EXPECT_GT(centre[1], centre[2]);

    auto rgb8 = RawDecode8(dir.File("shot.dng"), width, height);
    ASSERT_TRUE(rgb8);
    EXPECT_EQ(width, 48);
    EXPECT_EQ(height, 64);
}

namespace {

// A lossless-JPEG DNG of side x side in tiles of 16 x 16 that all share one stream: every
// sample's difference coded in one bit, `dataBytes` of them.
std::vector<std::uint8_t> LosslessJpegDng(int side, std::size_t dataBytes)
{
    // The stream is a hand-built lossless JPEG followed by dataBytes zero bytes, and every tile's
    // offset and count point at the same single copy of it.
    constexpr int kTile = 16;
    std::vector<std::uint8_t> stream = {0xFF, 0xD8, 0xFF, 0xC3, 0, 14, 16, 0, kTile, 0, kTile / 2, 2, 1, 0x11, 0, 2, 0x11, 0,
                                        0xFF, 0xC4, 0, 20, 0x00, 1};
    stream.insert(stream.end(), 15, 0);
    stream.insert(stream.end(), {0, 0xFF, 0xDA, 0, 10, 2, 1, 0x00, 2, 0x00, 1, 0, 0});
    stream.insert(stream.end(), dataBytes, 0);
    stream.insert(stream.end(), {0xFF, 0xD9});
    // For side 2048 that is 128² = 16384 tiles; for 64 it is 16.
    const std::uint32_t tiles = std::uint32_t(side / kTile) * std::uint32_t(side / kTile);
    using B = RawTiffBuilder;
    const auto build = [&](std::uint32_t streamAt) {
        B dng;
        dng.directories.resize(1);
        auto& e = dng.directories[0].entries;
        e = DngRawEntries(side, side, 1, 7);
        std::vector<std::uint8_t> offsets, counts;
        for (std::uint32_t i = 0; i < tiles; ++i) {
            const std::vector<std::uint8_t> at = B::Longs({streamAt}), size = B::Longs({std::int64_t(stream.size())});
            offsets.insert(offsets.end(), at.begin(), at.end());
            counts.insert(counts.end(), size.begin(), size.end());
        }
        // The tile width and tile length are both kTile, followed by one offset and one byte count
        // per tile.
        e.push_back({322, B::LONG, 1, B::Longs({kTile})});
        e.push_back({323, B::LONG, 1, B::Longs({kTile})});
        e.push_back({324, B::LONG, tiles, offsets});
        e.push_back({325, B::LONG, tiles, counts});
        // TIFF directories list entries in ascending tag order, so the added tile entries are
        // sorted into place.
        std::sort(e.begin(), e.end(), [](const B::Entry& a, const B::Entry& b) { return a.tag < b.tag; });
        dng.blobs.push_back(stream);
        return dng.Build();
    };
    // Offsets have a fixed size, so the first build, at offset 0, already has the final length.
    // The second build points every tile at that length less the stream rounded up to an even
    // size.
    const std::vector<std::uint8_t> sized = build(0);
    return build(std::uint32_t(sized.size() - ((stream.size() + 1) & ~std::size_t(1))));
}

}  // namespace

TEST_F(RawDecodeTest, ALosslessJpegRawTooSmallForItsSamplesIsRefusedBeforeItsDecode)
{
    // Every tile decodes the same 64 bytes and then on past their end, at the cost of the size
    // the file claims (a 21 KB file claiming 10000 x 10000: 28 s and 1.5 GB).
    WriteFileBytes(dir.File("claims.dng"), LosslessJpegDng(2048, 64));
    // The 64 × 64 file uses the same stream for only 16 tiles and must still decode.
    WriteFileBytes(dir.File("holds.dng"), LosslessJpegDng(64, 64));
    int width = 0, height = 0;
    // The 2048 × 2048 claim must be refused by both decoders.
    EXPECT_FALSE(RawDecode16(dir.File("claims.dng"), width, height));
    EXPECT_FALSE(RawDecode8(dir.File("claims.dng"), width, height));
    EXPECT_TRUE(RawDecode16(dir.File("holds.dng"), width, height));
}

TEST_F(RawDecodeTest, InfoGivesMakeModelAndBias)
{
    WriteFileBytes(dir.File("shot.dng"), MakeTestDng(32, 32, 1));
    char make[64] = "unchanged", model[64] = "unchanged";
    // The test DNG records a bias of −2/3. A missing file gives 0 and leaves make as the previous
    // call set it.
    EXPECT_NEAR(RawReadInfo(dir.File("shot.dng"), make, model), -2.0 / 3.0, 1e-6);
    EXPECT_STREQ(make, "Canon");
    EXPECT_STREQ(model, "Test Camera");
    EXPECT_FLOAT_EQ(RawReadInfo(dir.File("missing.dng"), make, model), 0.0f);
    EXPECT_STREQ(make, "Canon");
    // Whether a bias was recorded at all: a recorded 0 is a value, none is not.
    bool found = false;
    RawReadInfo(dir.File("shot.dng"), make, model, &found);
    EXPECT_TRUE(found);
    RawReadInfo(dir.File("missing.dng"), make, model, &found);
    EXPECT_FALSE(found);
    // A recorded 0 in a CIFF record still sets found, while a maker note under a different maker
    // string does not.
    EXPECT_FLOAT_EQ(BiasOf(CiffWithExposure(0.0f), "Canon", &found), 0.0f);
    EXPECT_TRUE(found);
    BiasOf(ExifWithMakerNote(false, 65472), "Nikon", &found);
    EXPECT_FALSE(found);
}

TEST_F(RawDecodeTest, TheEmbeddedThumbnailIsHandedOverInMemory)
{
    // Only IMG_1 embeds a JPEG. The in-memory extraction must return bytes starting with the JPEG
    // start marker FF D8, return empty results for the others, and create no file.
    WriteFileBytes(dir.File("IMG_1.CR2"), MakeTestDng(32, 32, 1, SmallJpeg(dir)));
    WriteFileBytes(dir.File("IMG_2.CR2"), MakeTestDng(32, 32, 1));
    const int before = dir.EntryCount();
    const std::vector<std::uint8_t> jpeg = RawThumbnailJpeg(dir.File("IMG_1.CR2"));
    ASSERT_GT(jpeg.size(), 4u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    EXPECT_TRUE(RawThumbnailJpeg(dir.File("IMG_2.CR2")).empty());
    EXPECT_TRUE(RawThumbnailJpeg(dir.File("missing.CR2")).empty());
    EXPECT_EQ(dir.EntryCount(), before);
}

TEST_F(RawDecodeTest, ThumbnailIsWrittenBesideButNeverOverAnExistingFile)
{
    const auto jpeg = SmallJpeg(dir);
    WriteFileBytes(dir.File("IMG_1.CR2"), MakeTestDng(32, 32, 1, jpeg));
    int width = 0, height = 0;
    ASSERT_TRUE(RawDecode8(dir.File("IMG_1.CR2"), width, height));
    ExpectThumbnail(dir.File("IMG_1.thumb.jpg"));

    WriteFileText(dir.File("IMG_2.thumb.jpg"), "keep me");
    WriteFileBytes(dir.File("IMG_2.CR2"), MakeTestDng(32, 32, 1, jpeg));
    ASSERT_TRUE(RawDecode8(dir.File("IMG_2.CR2"), width, height));
    EXPECT_EQ(ReadFileBytes(dir.File("IMG_2.thumb.jpg")), std::vector<std::uint8_t>({'k', 'e', 'e', 'p', ' ', 'm', 'e'}));

    // IMG_3.thumb.jpg is a dangling link to a folder path, so writing through it would create
    // "nowhere". The decode must still succeed, and nothing may be created there.
    std::filesystem::create_directory_symlink(dir.File("nowhere"), dir.File("IMG_3.thumb.jpg"));
    WriteFileBytes(dir.File("IMG_3.CR2"), MakeTestDng(32, 32, 1, jpeg));
    EXPECT_TRUE(RawDecode8(dir.File("IMG_3.CR2"), width, height));  // the write fails, the decode does not
    EXPECT_FALSE(std::filesystem::exists(dir.File("nowhere")));

    // RawExtractThumb returns 1 when it writes the embedded JPEG to the given path, and 0 for a
    // file that is not raw.
    EXPECT_EQ(RawExtractThumb(dir.File("IMG_1.CR2"), dir.File("thumbnail.tmp")), 1);
    ExpectThumbnail(dir.File("thumbnail.tmp"));
    EXPECT_EQ(RawExtractThumb(dir.File("thumbsource.jpg"), dir.File("other.tmp")), 0);
}

TEST_F(RawDecodeTest, OrdinaryPicturesAndMissingFilesAreNotRaw)
{
    SmallJpeg(dir);
    CBitmapImage image;
    ASSERT_EQ(image.Load(dir.File("thumbsource.jpg")), 0);
    ASSERT_EQ(image.Save(dir.File("plain.tif")), 0);
    int width = 0, height = 0;
    EXPECT_FALSE(RawDecode16(dir.File("thumbsource.jpg"), width, height));
    EXPECT_FALSE(RawDecode16(dir.File("plain.tif"), width, height));
    EXPECT_FALSE(RawDecode16(dir.File("missing.cr2"), width, height));
    // A little-endian TIFF header whose first directory claims one entry but ends right after the
    // count.
    WriteFileBytes(dir.File("broken.dng"), {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0});
    EXPECT_FALSE(RawDecode8(dir.File("broken.dng"), width, height));
}
