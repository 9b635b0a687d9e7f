/*
 * Round-trips pixels through the Kit TIFF writer and reader, and checks the reader against files
 * written directly with libtiff. The cases cover several compressions, page indices, both byte
 * orders and BigTIFF, palette and bilevel depths, all orientations, and tiled, planar and
 * subsampled layouts. Hostile headers and data cut short must give an error and an empty
 * KitPixelBlock, with the work charged kept small. Helpers in an anonymous namespace build the
 * files inside a TempDir, and most tests rewrite one path before each read. WholePageRgb supplies
 * the expected pixels from libtiff's own whole-page RGBA decode, which the banded reader must
 * match byte for byte.
 */
#include <gtest/gtest.h>

#include <tiffio.h>

#include <cstring>

#include "KitCodecTestUtil.h"
#include "TempDir.h"
#include "platform/base/WorkMeter.h"
#include "platform/kit/codecs/tiff/KitTiff.h"

namespace {

// Passes KitWriteTIFF to WriteWith, which supplies the KitDestination for path. The KIT_ code that
// WriteWith returns is what the tests compare.
int WriteTiff(const std::string& path, const std::vector<std::uint8_t>& pixels, int width, int height,
              const KitTiffWriteOptions& options)
{
    return WriteWith(path, [&](KitDestination& d) { return KitWriteTIFF(d, pixels.data(), width, height, options); });
}

// Two grey pages of different sizes, written with libtiff directly in the mode given (byte
// order, BigTIFF).
void WriteTwoPages(const std::string& path, const char* mode = "w")
{
    // mode is a libtiff open mode: l or b picks little- or big-endian, and 8 picks BigTIFF. Page 0
    // is 4 x 3 filled with 100 and page 1 is 5 x 3 filled with 150, so a read shows by its width
    // and value which page it got.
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
        // Ends the current directory, so the next iteration's tags start a second page.
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
}

}  // namespace

// The read-back bytes are compared exactly, so each of the four compression codes must be lossless
// here. The resolution triple that is written must come back unchanged in KitImageInfo.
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
        // Compares 30 rows of 40 x 3 = 120 bytes as one run, so the block is taken to hold its
        // rows back to back.
        EXPECT_EQ(std::memcmp(block.pixels.get(), rgb.data(), rgb.size()), 0) << compression;
    }
}

TEST(KitTiff, LargePicturesAreWrittenInStripsOfManyRows)
{
    // 2100-byte rows: a megabyte-sized strip holds hundreds of them, and 600 rows need a second,
    // shorter strip (JPEG rounds the rows per strip to whole blocks).
    TempDir dir;
    // Two strips for 600 rows means each strip holds at least 300 rows and fewer than 600. The
    // check for more than 100 rows only rules out small strips.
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
        // Code 7 is lossy, so it may differ by up to 8 per byte. The other codes must match
        // exactly.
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
    // A 2 x 2 page of 8-bit indices {1, 0, 0, 1} with a two-entry palette. Reading at depth 8 with
    // a palette pointer must return the indices as stored, not colours.
    options.bitsPerPixel = 8;
    options.palette = &palette;
    ASSERT_EQ(WriteTiff(dir.File("p.tif"), {1, 0, 0, 1}, 2, 2, options), KIT_OK);
    KitPixelBlock block;
    KitPalette read;
    ASSERT_EQ(KitReadTIFF(*OpenOrDie(dir.File("p.tif")), 0, 8, block, &read), KIT_OK);
    EXPECT_EQ(std::vector<std::uint8_t>(block.pixels.get(), block.pixels.get() + 4), (std::vector<std::uint8_t>{1, 0, 0, 1}));
    // The expected 60 is the third value in the initializer of entries[1], so red is the third
    // field of an entry.
    EXPECT_EQ(read.entries[1].red, 60);

    options = {};
    options.bitsPerPixel = 1;
    options.compression = 4;  // CCITT group 4
    // A 3 x 2 page with one byte per row. The top three bits are 101 and 010, and the rest are
    // padding.
    ASSERT_EQ(WriteTiff(dir.File("b.tif"), {0b10100000, 0b01000000}, 3, 2, options), KIT_OK);
    ASSERT_EQ(KitReadTIFF(*OpenOrDie(dir.File("b.tif")), 0, 1, block, &read), KIT_OK);
    // The 0xE0 mask keeps only the three pixel bits, so padding bits in the read row do not
    // matter.
    EXPECT_EQ(block.pixels[0] & 0xE0, 0b10100000);  // 1 is black
    EXPECT_EQ(block.pixels[1] & 0xE0, 0b01000000);
    // Entry 0 has red 255 and entry 1 has red 0, which matches 1 being black.
    EXPECT_EQ(read.entries[0].red, 255);
    EXPECT_EQ(read.entries[1].red, 0);
}

TEST(KitTiff, PagesAreChosenByIndexInEitherByteOrderAndInBigTiff)
{
    TempDir dir;
    // Each mode writes the same two pages: little-endian, big-endian, and BigTIFF in both byte
    // orders.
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
        // Page 1 is read before page 0, so pages are found by index and not by reading in order. A
        // 24-bit read of the grey page gives 150 as its first byte.
        ASSERT_EQ(KitReadTIFF(*source, 1, 24, block), KIT_OK) << mode;
        EXPECT_EQ(block.pixels[0], 150) << mode;
        ASSERT_EQ(KitReadTIFF(*source, 0, 24, block), KIT_OK) << mode;
        EXPECT_EQ(block.pixels[0], 100) << mode;
        // Index 2 is one past the last page and must be refused as a bad parameter.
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
    // The writer must refuse a bilevel picture with JPEG compression as a bad parameter.
    EXPECT_EQ(WriteTiff(dir.File("x.tif"), bits, 1, 1, options), KIT_ERR_BAD_PARAM);

    // 30000 x 30000 pixels promised by a file of a few hundred bytes.
    TIFF* tif = TIFFOpen(dir.File("huge.tif").c_str(), "w");
    // The header promises 20000 x 20000 RGB, 1.2 billion bytes of pixels, but only one deflated
    // zero row follows. The read must fail and leave the block empty.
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
    // An all-zero row is white under PHOTOMETRIC_MINISWHITE, and G4 codes blank rows very
    // compactly, so even a huge page makes a small file. Each row is (width + 7) / 8 bytes, which
    // is 216 for 1728 pixels.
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
    // The two A4 cases must read at both depths. The two huge ones must be refused and leave the
    // block empty, although their files are small.
    const FaxCase cases[] = {
        {"blank A4 at fine resolution", 1728, 2292, true},
        {"blank A4 at superfine resolution", 1728, 4584, true},
        {"65535 x 8192 in about a kilobyte", 65535, 8192, false},
        {"20000 x 20000", 20000, 20000, false},
    };
    for (const FaxCase& c : cases) {
        // Every case rewrites the same file, and each depth opens a fresh source on it.
        const std::string path = dir.File("fax.tif");
        WriteBlankFaxPage(path, c.width, c.height);
        for (const int bits : {1, 24}) {
            KitPixelBlock block;
            const int error = KitReadTIFF(*OpenOrDie(path), 0, bits, block);
            // The message gives the file size, which shows how few bytes each case takes.
            EXPECT_EQ(error == KIT_OK, c.reads) << c.name << " " << ReadFileBytes(path).size() << " bytes";
            EXPECT_EQ(block.Empty(), !c.reads) << c.name;
        }
    }
}

namespace {

// A page layout for the banded-decode tests; its samples are an LZW-coded pattern.
struct PageShape {
    const char* name;
    std::uint32_t width, height;
    std::uint16_t photometric;
    std::uint16_t subsampleX = 1, subsampleY = 1;  // YCbCr chroma subsampling
    std::uint32_t tileSide = 0;                    // tiled when non-zero, else one strip (a plane)
    std::uint16_t samples = 3;                     // a fourth is unassociated alpha
    std::uint16_t planar = PLANARCONFIG_CONTIG;
};

// Writes the page with the given orientation tag. `codedRows` (0: all) ends the coded data after
// that many rows, as a file cut short would.
void WritePatternPage(const std::string& path, const PageShape& shape, std::uint16_t orientation,
                      std::uint32_t codedRows = 0)
{
    // Every sample is 8 bits and LZW-coded. Alpha is marked for four samples and also for two
    // (grey with alpha).
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, shape.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, shape.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, shape.samples);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, shape.planar);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, shape.photometric);
    if (shape.samples == 4 || shape.samples == 2) {
        const std::uint16_t alpha = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &alpha);
    }
    // Separate planes give one strip or one set of tiles per sample, while contiguous data gives
    // just one.
    const std::uint32_t planes = shape.planar == PLANARCONFIG_SEPARATE ? shape.samples : 1;
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, orientation);
    if (shape.photometric == PHOTOMETRIC_YCBCR)
        TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, shape.subsampleX, shape.subsampleY);
    // Fills the bytes from their index plus a seed. A different seed for each tile or plane gives
    // each its own pattern, so a sample read from the wrong place shows up.
    const auto pattern = [](std::vector<std::uint8_t>& bytes, std::size_t seed) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = std::uint8_t(((i + seed) * 37) ^ ((i + seed) >> 9));
    };
    if (shape.tileSide) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, shape.tileSide);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, shape.tileSide);
        std::vector<std::uint8_t> tile(std::size_t(TIFFTileSize(tif)));
        // With separate planes, TIFFNumberOfTiles counts the tiles of all planes, so one loop
        // writes them all.
        for (std::uint32_t t = 0; t < TIFFNumberOfTiles(tif); ++t) {  // every plane's tiles
            pattern(tile, t * 7919);
            TIFFWriteEncodedTile(tif, t, tile.data(), tmsize_t(tile.size()));
        }
    } else {
        // One strip holds the whole height, so the strip index passed to TIFFWriteEncodedStrip
        // below is the plane number.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, shape.height);
        std::vector<std::uint8_t> strip(std::size_t(TIFFVStripSize(tif, shape.height)));
        // With codedRows, only that many rows' bytes are encoded. For a 2048-wide RGB page and 500
        // rows that is 2048 x 3 x 500 = 3,072,000 bytes, out of 61,440,000 for all 10000 rows.
        const tmsize_t coded = codedRows ? TIFFVStripSize(tif, codedRows) : tmsize_t(strip.size());
        for (std::uint32_t plane = 0; plane < planes; ++plane) {
            pattern(strip, plane * 104729);
            TIFFWriteEncodedStrip(tif, plane, strip.data(), coded);
        }
    }
    TIFFClose(tif);
}

void SetOrientation(const std::string& path, std::uint16_t orientation)
{
    // Opens the file for update and rewrites the directory, so one coded page serves every
    // orientation without re-encoding its data.
    TIFF* tif = TIFFOpen(path.c_str(), "r+");
    TIFFSetField(tif, TIFFTAG_ORIENTATION, orientation);
    TIFFRewriteDirectory(tif);
    TIFFClose(tif);
}

// The page as libtiff's whole-page RGBA read shows it, upright, as R, G, B.
std::vector<std::uint8_t> WholePageRgb(const std::string& path)
{
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    std::uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    std::vector<std::uint32_t> raster(std::size_t(width) * height);
    // libtiff turns the page upright (top-left) itself. The last argument stops the read at the
    // first error, and a failed read returns an empty vector.
    const int read = TIFFReadRGBAImageOriented(tif, width, height, raster.data(), ORIENTATION_TOPLEFT, 1);
    TIFFClose(tif);
    std::vector<std::uint8_t> rgb;
    if (!read)
        return rgb;
    rgb.reserve(raster.size() * 3);
    for (const std::uint32_t p : raster)
        rgb.insert(rgb.end(), {std::uint8_t(TIFFGetR(p)), std::uint8_t(TIFFGetG(p)), std::uint8_t(TIFFGetB(p))});
    return rgb;
}

// Pages of a little over one band (4 million pixels of RGBA), so that every shape decodes in
// two bands; the odd height leaves a last band that ends inside a block of subsampled rows.
// Where rows land does not depend on the shape: two shapes take all eight orientations.
struct OrientedShapes {
    PageShape shape;
    std::vector<std::uint16_t> orientations;
};

std::vector<OrientedShapes> BandedShapes()
{
    // 2048 x 2051 is 4,200,448 pixels, just over four million. The height 2051 is odd under 2 x 2
    // subsampling and leaves 3 rows over under 4 x 4.
    const std::vector<std::uint16_t> all = {1, 2, 3, 4, 5, 6, 7, 8}, some = {1, 3, 6};
    return {
        {{"RGB in one strip", 2048, 2051, PHOTOMETRIC_RGB}, all},
        {{"YCbCr 2x2 in one strip", 2048, 2051, PHOTOMETRIC_YCBCR, 2, 2}, all},
        {{"RGB in tiles", 2048, 2051, PHOTOMETRIC_RGB, 1, 1, 256}, some},
        {{"YCbCr 4x4 in one strip, odd width", 2047, 2051, PHOTOMETRIC_YCBCR, 4, 4}, some},
        {{"RGB planes, one strip each", 2048, 2051, PHOTOMETRIC_RGB, 1, 1, 0, 3, PLANARCONFIG_SEPARATE}, all},
        {{"RGBA planes, one strip each", 2047, 2051, PHOTOMETRIC_RGB, 1, 1, 0, 4, PLANARCONFIG_SEPARATE}, some},
        {{"grey and alpha planes", 2048, 2051, PHOTOMETRIC_MINISBLACK, 1, 1, 0, 2, PLANARCONFIG_SEPARATE}, some},
        {{"RGB planes in tiles", 2048, 2051, PHOTOMETRIC_RGB, 1, 1, 256, 3, PLANARCONFIG_SEPARATE}, some},
    };
}

}  // namespace

TEST(KitTiff, EveryOrientationAndShapeReadsAsTheWholePageRead)
{
    TempDir dir;
    const std::string path = dir.File("page.tif");
    // Each shape is encoded once as top-left, and only the orientation tag changes between reads.
    for (const auto& [shape, orientations] : BandedShapes()) {
        WritePatternPage(path, shape, ORIENTATION_TOPLEFT);
        for (const std::uint16_t orientation : orientations) {
            SetOrientation(path, orientation);
            // The expected pixels are recomputed after each tag change, because libtiff applies
            // the new orientation.
            const std::vector<std::uint8_t> expected = WholePageRgb(path);
            ASSERT_FALSE(expected.empty()) << shape.name;
            KitPixelBlock block;
            ASSERT_EQ(KitReadTIFF(*OpenOrDie(path), 0, 24, block), KIT_OK) << shape.name << " " << orientation;
            ASSERT_EQ(block.width, int(shape.width));
            ASSERT_EQ(block.height, int(shape.height));
            bool same = true;
            // Block rows are stepped by RowBytes, while the expected rows are packed at width x 3.
            // This keeps widths like 2047 (6141 bytes a row) comparable even if block rows are
            // padded. The loop stops at the first row that differs.
            for (int y = 0; y < block.height && same; ++y)
                same = std::memcmp(block.pixels.get() + std::size_t(y) * block.RowBytes(),
                                   expected.data() + std::size_t(y) * shape.width * 3, shape.width * 3) == 0;
            EXPECT_TRUE(same) << shape.name << ", orientation " << orientation;
        }
    }
}

TEST(KitTiff, APageCutShortIsChargedOnlyForTheBandsItReached)
{
    // Data for the first 500 of 10000 rows: a decode in bands stops in the first, one of the
    // whole page would have charged (and held) all its rows first.
    TempDir dir;
    const std::string path = dir.File("short.tif");
    const PageShape shapes[] = {
        {"RGB in one strip", 2048, 10000, PHOTOMETRIC_RGB},
        {"YCbCr 2x2 in one strip", 2048, 10000, PHOTOMETRIC_YCBCR, 2, 2},
        {"RGB planes, one strip each", 2048, 10000, PHOTOMETRIC_RGB, 1, 1, 0, 3, PLANARCONFIG_SEPARATE},
    };
    // Each shape and orientation writes a page whose coded data stops after 500 of its 10000 rows.
    for (const PageShape& shape : shapes)
        for (const std::uint16_t orientation : {ORIENTATION_TOPLEFT, ORIENTATION_BOTRIGHT, ORIENTATION_RIGHTBOT}) {
            WritePatternPage(path, shape, orientation, 500);
            // The meter scope is opened before the read, so what the read charges is counted in
            // it.
            CWorkMeterScope meter;
            KitPixelBlock block;
            // Running out of data is reported as corruption, and no pixels are kept.
            EXPECT_EQ(KitReadTIFF(*OpenOrDie(path), 0, 24, block), KIT_ERR_CORRUPT) << shape.name;
            EXPECT_TRUE(block.Empty());
            // Four bytes a pixel for the whole page is 2048 x 10000 x 4 = 81,920,000, so the read
            // must charge less than 40,960,000.
            const std::uint64_t wholePage = std::uint64_t(shape.width) * shape.height * 4;
            EXPECT_LT(meter.Meter().Spent(), wholePage / 2) << shape.name << ", orientation " << orientation;
        }
}
