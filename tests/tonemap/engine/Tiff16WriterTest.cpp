/*
 * Tests WriteTiff16 and BuildTiff16Header by reading the written files back, once through libtiff
 * and otherwise as raw bytes. The fixture swaps libtiff's warning and error handlers for one that
 * appends to g_tiffMessages, so a read that succeeds but complains still fails. Other cases fix
 * the byte layout of a one-pixel file and find which header bytes depend on the picture size. They
 * also check the header-only output for zero sides, and that failed and repeated saves leave
 * exactly one file in the temporary directory.
 */
#include "tonemap/engine/Tiff16Writer.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tiffio.h>

#include "TempDir.h"

namespace {

// Each value is truncated to 16 bits by the cast. The first pixel is then set to 65535, 256 and 0,
// so the extremes and a value with a zero low byte and non-zero high byte are all present.
std::vector<std::uint16_t> TestPicture(int width, int height)
{
    std::vector<std::uint16_t> pixels(std::size_t(width) * height * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint16_t(i * 2731 + 17);
    pixels[0] = 65535;
    pixels[1] = 256;
    pixels[2] = 0;
    return pixels;
}

// Collects everything libtiff warns or complains about while a file is read.
std::string g_tiffMessages;
void CollectTiffMessage(const char* module, const char* format, va_list args)
{
    char text[512];
    // vsnprintf cuts the text to 511 characters plus the terminator. A null module is written as
    // an empty name before the colon.
    std::vsnprintf(text, sizeof text, format, args);
    g_tiffMessages += std::string(module ? module : "") + ": " + text + "\n";
}

class Tiff16WriterTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The text is cleared per test. The previous handlers are kept so TearDown can put them
        // back, leaving libtiff as it was for later tests.
        g_tiffMessages.clear();
        m_oldWarning = TIFFSetWarningHandler(CollectTiffMessage);
        m_oldError = TIFFSetErrorHandler(CollectTiffMessage);
    }
    void TearDown() override
    {
        TIFFSetWarningHandler(m_oldWarning);
        TIFFSetErrorHandler(m_oldError);
    }

    TempDir m_dir;
    TIFFErrorHandler m_oldWarning = nullptr;
    TIFFErrorHandler m_oldError = nullptr;
};

TEST_F(Tiff16WriterTest, LibtiffReadsExactlyThePixelsWritten)
{
    const int width = 7;
    const int height = 5;
    const std::vector<std::uint16_t> pixels = TestPicture(width, height);
    const std::string path = m_dir.File("out.tiff");
    ASSERT_TRUE(WriteTiff16(path, pixels.data(), width, height));

    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tiff, nullptr) << g_tiffMessages;
    std::uint32_t w = 0, h = 0;
    std::uint16_t bits = 0, samples = 0, photometric = 0, planar = 0;
    ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w));
    ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h));
    ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits));
    ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples));
    ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric));
    ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_PLANARCONFIG, &planar));
    EXPECT_EQ(w, std::uint32_t(width));
    EXPECT_EQ(h, std::uint32_t(height));
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(samples, 3);
    EXPECT_EQ(photometric, PHOTOMETRIC_RGB);
    EXPECT_EQ(planar, PLANARCONFIG_CONTIG);
    char* software = nullptr;
    char* description = nullptr;
    char* make = nullptr;
    ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_SOFTWARE, &software));
    ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_IMAGEDESCRIPTION, &description));
    ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_MAKE, &make));
    EXPECT_STREQ(software, "Halvora HDR");
    EXPECT_STREQ(description, "HDR tonemapped");
    EXPECT_STREQ(make, "Orvaline");

    std::vector<std::uint16_t> row(std::size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        // TIFFReadScanline returns 1 on success. Each row of 7 x 3 = 21 samples is compared at the
        // same offset in the source.
        ASSERT_EQ(TIFFReadScanline(tiff, row.data(), std::uint32_t(y), 0), 1);
        for (int i = 0; i < width * 3; ++i)
            ASSERT_EQ(row[i], pixels[std::size_t(y) * width * 3 + i]) << "row " << y << " value " << i;
    }

    // The EXIF directory is reached through the offset stored in the main directory. After
    // switching to it, ISO speed must hold exactly one value, 100.
    toff_t exifOffset = 0;
    ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_EXIFIFD, &exifOffset));
    ASSERT_TRUE(TIFFReadEXIFDirectory(tiff, exifOffset));
    std::uint16_t* iso = nullptr;
    std::uint16_t isoCount = 0;
    ASSERT_TRUE(TIFFGetField(tiff, EXIFTAG_ISOSPEEDRATINGS, &isoCount, &iso));
    ASSERT_EQ(isoCount, 1);
    EXPECT_EQ(iso[0], 100);
    TIFFClose(tiff);
    // An empty string shows that libtiff neither warned nor reported an error at any point of the
    // read.
    EXPECT_EQ(g_tiffMessages, "");
}

TEST_F(Tiff16WriterTest, OnePixelFileHoldsTheValuesLittleEndianAfterTheHeader)
{
    const std::uint16_t pixel[3] = {65535, 256, 1};
    const std::string path = m_dir.File("one.tiff");
    ASSERT_TRUE(WriteTiff16(path, pixel, 1, 1));
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    // One pixel is 3 samples of 2 bytes, so 1142 bytes means a header of 1136 bytes, with the
    // pixel in the last 6.
    ASSERT_EQ(bytes.size(), 1142u);
    const std::vector<std::uint8_t> tail(bytes.begin() + 1136, bytes.end());
    // In little-endian order 65535 is FF FF, 256 is 00 01 and 1 is 01 00. The file opens with "II"
    // and 42.
    EXPECT_EQ(tail, (std::vector<std::uint8_t>{0xFF, 0xFF, 0x00, 0x01, 0x01, 0x00}));
    EXPECT_EQ(bytes[0], 'I');
    EXPECT_EQ(bytes[1], 'I');
    EXPECT_EQ(bytes[2], 42);
}

// Only the size fields change with the picture: ImageWidth, ImageLength, RowsPerStrip and
// StripByteCounts (entries 2, 3, 12 and 13 of the directory).
TEST_F(Tiff16WriterTest, HeadersDifferOnlyInTheSizeFields)
{
    std::uint8_t small[kTiff16HeaderSize];
    std::uint8_t large[kTiff16HeaderSize];
    BuildTiff16Header(small, 3, 2);
    BuildTiff16Header(large, 6000, 4000);
    std::vector<std::size_t> sizeValueFields;
    // The loop counts entries from 0, so the comment's entries 2, 3, 12 and 13 become 1, 2, 11 and
    // 12. Entries start at byte 12 and take 12 bytes each, with a 4-byte value at offset 8; entry
    // 1 gives byte 32.
    for (const int entry : {1, 2, 11, 12})
        sizeValueFields.push_back(12 + std::size_t(entry) * 12 + 8);
    for (std::size_t i = 0; i < kTiff16HeaderSize; ++i) {
        bool inSizeField = false;
        for (const std::size_t field : sizeValueFields)
            inSizeField = inSizeField || (i >= field && i < field + 4);
        if (!inSizeField) {
            ASSERT_EQ(small[i], large[i]) << "byte " << i;
        }
    }
    // Entry 12 (StripByteCounts), read as a little-endian uint32, must equal width x height x 6
    // bytes, here 144,000,000.
    EXPECT_EQ(large[12 + 12 * 12 + 8] | large[12 + 12 * 12 + 9] << 8 | large[12 + 12 * 12 + 10] << 16 |
                  std::uint32_t(large[12 + 12 * 12 + 11]) << 24,
              6000u * 4000u * 6u);
}

TEST_F(Tiff16WriterTest, EmptySidesWriteTheHeaderAlone)
{
    const std::uint16_t pixel[3] = {};
    // A zero width or a zero height still succeeds and writes only the header, with no pixel
    // bytes.
    for (const auto& [width, height] : {std::pair{5, 0}, std::pair{0, 5}}) {
        const std::string path = m_dir.File("empty.tiff");
        ASSERT_TRUE(WriteTiff16(path, pixel, width, height));
        EXPECT_EQ(ReadFileBytes(path).size(), kTiff16HeaderSize);
    }
}

TEST_F(Tiff16WriterTest, FailureLeavesTheExistingFileAndNoTemporary)
{
    const std::string path = m_dir.File("keep.tiff");
    WriteFileBytes(path, {1, 2, 3});
    // Four calls fail: null pixels, a negative width, a width of 70000, and a directory that does
    // not exist. None may alter keep.tiff.
    EXPECT_FALSE(WriteTiff16(path, nullptr, 4, 4));
    const std::uint16_t pixel[3] = {};
    EXPECT_FALSE(WriteTiff16(path, pixel, -1, 4));
    EXPECT_FALSE(WriteTiff16(path, pixel, 70000, 1));
    EXPECT_FALSE(WriteTiff16(m_dir.File("missing/out.tiff"), pixel, 1, 1));
    EXPECT_EQ(ReadFileBytes(path), (std::vector<std::uint8_t>{1, 2, 3}));
    // A count of one entry shows that only keep.tiff remains, so no temporary file is left behind.
    EXPECT_EQ(m_dir.EntryCount(), 1);
}

TEST_F(Tiff16WriterTest, SecondSaveReplacesTheFile)
{
    const std::string path = m_dir.File("twice.tiff");
    const std::vector<std::uint16_t> big = TestPicture(4, 4);
    const std::vector<std::uint16_t> small = TestPicture(2, 1);
    ASSERT_TRUE(WriteTiff16(path, big.data(), 4, 4));
    ASSERT_TRUE(WriteTiff16(path, small.data(), 2, 1));
    // The second save replaces the first completely. 2 x 1 pixels take 2 x 3 x 2 = 12 bytes after
    // the header, and nothing of the earlier 4 x 4 data survives.
    EXPECT_EQ(ReadFileBytes(path).size(), kTiff16HeaderSize + 12);
    EXPECT_EQ(m_dir.EntryCount(), 1);
}

}  // namespace
