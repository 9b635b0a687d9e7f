#include <gtest/gtest.h>

#include <tiffio.h>

#include <cstring>

#include "KitCodecTestUtil.h"
#include "TempDir.h"
#include "platform/kit/codecs/tiff/KitTiff.h"

namespace {

int WriteTiff(const std::string& path, const std::vector<std::uint8_t>& pixels, int width, int height,
              const KitTiffWriteOptions& options)
{
    return WriteWith(path, [&](KitDestination& d) { return KitWriteTIFF(d, pixels.data(), width, height, options); });
}

// Two grey pages of different sizes, written with libtiff directly in the mode given (byte
// order, BigTIFF).
void WriteTwoPages(const std::string& path, const char* mode = "w")
{
    TIFF* tif = TIFFOpen(path.c_str(), mode);
    for (int page = 0; page < 2; ++page) {
        const std::uint32_t width = 4 + page, height = 3;
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        std::vector<std::uint8_t> row(width, std::uint8_t(100 + page * 50));
        for (std::uint32_t y = 0; y < height; ++y)
            TIFFWriteScanline(tif, row.data(), y, 0);
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
}

}  // namespace

TEST(KitTiff, RgbRoundTripWithEachCompressionKeepsPixelsAndResolution)
{
    TempDir dir;
    const auto rgb = GradientRgb(40, 30);
    for (int compression : {1, 5, 8, 32773}) {
        KitTiffWriteOptions options;
        options.compression = compression;
        options.resolution = {300, 150, 2};
        const std::string path = dir.File("rgb" + std::to_string(compression) + ".tif");
        ASSERT_EQ(WriteTiff(path, rgb, 40, 30, options), KIT_OK) << compression;
        auto source = OpenOrDie(path);
        KitImageInfo info;
        ASSERT_EQ(KitGetTiffInfo(*source, 0, info), KIT_OK);
        EXPECT_EQ(info.bitsPerPixel, 24);
        EXPECT_EQ(info.resolution.x, 300);
        EXPECT_EQ(info.resolution.y, 150);
        EXPECT_EQ(info.resolution.unit, 2);
        KitPixelBlock block;
        ASSERT_EQ(KitReadTIFF(*source, 0, 24, block), KIT_OK);
        EXPECT_EQ(std::memcmp(block.pixels.get(), rgb.data(), rgb.size()), 0) << compression;
    }
}

TEST(KitTiff, LargePicturesAreWrittenInStripsOfManyRows)
{
    // 2100-byte rows: a megabyte-sized strip holds hundreds of them, and 600 rows need a second,
    // shorter strip (JPEG rounds the rows per strip to whole blocks).
    TempDir dir;
    const int width = 700, height = 600;
    const auto rgb = GradientRgb(width, height);
    for (int compression : {1, 5, 7}) {
        KitTiffWriteOptions options;
        options.compression = compression;
        const std::string path = dir.File("big" + std::to_string(compression) + ".tif");
        ASSERT_EQ(WriteTiff(path, rgb, width, height, options), KIT_OK) << compression;
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        ASSERT_NE(tif, nullptr);
        std::uint32_t rowsPerStrip = 0;
        TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        EXPECT_GT(rowsPerStrip, 100u) << compression;
        EXPECT_EQ(TIFFNumberOfStrips(tif), 2u) << compression;
        TIFFClose(tif);
        KitPixelBlock block;
        ASSERT_EQ(KitReadTIFF(*OpenOrDie(path), 0, 24, block), KIT_OK);
        EXPECT_LE(MaxAbsDifference(block.pixels.get(), rgb.data(), rgb.size()), compression == 7 ? 8 : 0) << compression;
    }
}

TEST(KitTiff, PaletteAndBilevelPagesReadAtTheirDepth)
{
    TempDir dir;
    KitPalette palette;
    palette.count = 2;
    palette.entries[0] = {10, 20, 30, 0};
    palette.entries[1] = {40, 50, 60, 0};
    KitTiffWriteOptions options;
    options.bitsPerPixel = 8;
    options.palette = &palette;
    ASSERT_EQ(WriteTiff(dir.File("p.tif"), {1, 0, 0, 1}, 2, 2, options), KIT_OK);
    KitPixelBlock block;
    KitPalette read;
    ASSERT_EQ(KitReadTIFF(*OpenOrDie(dir.File("p.tif")), 0, 8, block, &read), KIT_OK);
    EXPECT_EQ(std::vector<std::uint8_t>(block.pixels.get(), block.pixels.get() + 4), (std::vector<std::uint8_t>{1, 0, 0, 1}));
    EXPECT_EQ(read.entries[1].red, 60);

    options = {};
    options.bitsPerPixel = 1;
    options.compression = 4;  // CCITT group 4
    ASSERT_EQ(WriteTiff(dir.File("b.tif"), {0b10100000, 0b01000000}, 3, 2, options), KIT_OK);
    ASSERT_EQ(KitReadTIFF(*OpenOrDie(dir.File("b.tif")), 0, 1, block, &read), KIT_OK);
    EXPECT_EQ(block.pixels[0] & 0xE0, 0b10100000);  // 1 is black
    EXPECT_EQ(block.pixels[1] & 0xE0, 0b01000000);
    EXPECT_EQ(read.entries[0].red, 255);
    EXPECT_EQ(read.entries[1].red, 0);
}

TEST(KitTiff, PagesAreChosenByIndexInEitherByteOrderAndInBigTiff)
{
    TempDir dir;
    for (const char* mode : {"wl", "wb", "w8l", "w8b"}) {
        const std::string path = dir.File(std::string(mode) + ".tif");
        WriteTwoPages(path, mode);
        auto source = OpenOrDie(path);
        KitImageInfo info;
        ASSERT_EQ(KitGetTiffInfo(*source, 1, info), KIT_OK) << mode;
        int pages = 0;
        ASSERT_EQ(KitCountTiffPages(*source, pages), KIT_OK) << mode;
        EXPECT_EQ(pages, 2) << mode;
        EXPECT_EQ(info.width, 5) << mode;
        KitPixelBlock block;
        ASSERT_EQ(KitReadTIFF(*source, 1, 24, block), KIT_OK) << mode;
        EXPECT_EQ(block.pixels[0], 150) << mode;
        ASSERT_EQ(KitReadTIFF(*source, 0, 24, block), KIT_OK) << mode;
        EXPECT_EQ(block.pixels[0], 100) << mode;
        EXPECT_EQ(KitReadTIFF(*source, 2, 24, block), KIT_ERR_BAD_PARAM) << mode;
    }
}

TEST(KitTiff, BadRequestsAndHostileSizesGiveErrors)
{
    TempDir dir;
    KitTiffWriteOptions options;
    options.bitsPerPixel = 1;
    options.compression = 7;  // JPEG cannot code bilevel rows
    const std::vector<std::uint8_t> bits = {0};
    EXPECT_EQ(WriteTiff(dir.File("x.tif"), bits, 1, 1, options), KIT_ERR_BAD_PARAM);

    // 30000 x 30000 pixels promised by a file of a few hundred bytes.
    TIFF* tif = TIFFOpen(dir.File("huge.tif").c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 20000u);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 20000u);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 20000u);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    std::vector<std::uint8_t> row(20000 * 3);
    TIFFWriteScanline(tif, row.data(), 0, 0);
    TIFFClose(tif);
    KitPixelBlock block;
    EXPECT_NE(KitReadTIFF(*OpenOrDie(dir.File("huge.tif")), 0, 24, block), KIT_OK);
    EXPECT_TRUE(block.Empty());
}

namespace {

// A blank bilevel page in one G4-coded strip, written with libtiff directly.
void WriteBlankFaxPage(const std::string& path, std::uint32_t width, std::uint32_t height)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    std::vector<std::uint8_t> row((width + 7) / 8, 0);
    for (std::uint32_t y = 0; y < height; ++y)
        TIFFWriteScanline(tif, row.data(), y, 0);
    TIFFClose(tif);
}

}  // namespace

TEST(KitTiff, FaxPagesAreBoundedByWhatABlankPageNeeds)
{
    TempDir dir;
    struct FaxCase {
        const char* name;
        std::uint32_t width, height;
        bool reads;
    };
    const FaxCase cases[] = {
        {"blank A4 at fine resolution", 1728, 2292, true},
        {"blank A4 at superfine resolution", 1728, 4584, true},
        {"65535 x 8192 in about a kilobyte", 65535, 8192, false},
        {"20000 x 20000", 20000, 20000, false},
    };
    for (const FaxCase& c : cases) {
        const std::string path = dir.File("fax.tif");
        WriteBlankFaxPage(path, c.width, c.height);
        for (const int bits : {1, 24}) {
            KitPixelBlock block;
            const int error = KitReadTIFF(*OpenOrDie(path), 0, bits, block);
            EXPECT_EQ(error == KIT_OK, c.reads) << c.name << " " << ReadFileBytes(path).size() << " bytes";
            EXPECT_EQ(block.Empty(), !c.reads) << c.name;
        }
    }
}
