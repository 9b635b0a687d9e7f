#include <gtest/gtest.h>

#include <magick/api.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>
#include <initializer_list>
#include <random>
#include <thread>
#include <tuple>

#include "KitCodecTestUtil.h"
#include "platform/base/WorkMeter.h"
#include "TempDir.h"
#include "WmfBuilder.h"
#include "platform/kit/codecs/KitRasterHeader.h"
#include "platform/kit/codecs/bmp/KitBmp.h"
#include "platform/kit/codecs/magick/KitMagick.h"
#include "platform/kit/codecs/magick/KitMagickMeter.h"
#include "platform/kit/codecs/wmf/KitWmfWriter.h"
#include "platform/kit/io/KitByteOrder.h"

namespace {

// Writes a picture with GraphicsMagick itself: the peer's own writer makes the fixture.
void WriteWithMagick(const std::string& path, const std::vector<std::uint8_t>& rgb, int width, int height,
                     bool palette)
{
    InitializeMagick(nullptr);
    ExceptionInfo exception;
    GetExceptionInfo(&exception);
    Image* image = ConstituteImage(width, height, "RGB", CharPixel, rgb.data(), &exception);
    ASSERT_NE(image, nullptr);
    if (palette)
        SetImageType(image, PaletteType);
    ImageInfo* info = CloneImageInfo(nullptr);
    std::snprintf(image->filename, sizeof image->filename, "%s", path.c_str());
    ASSERT_TRUE(WriteImage(info, image));
    DestroyImageInfo(info);
    DestroyImage(image);
    DestroyExceptionInfo(&exception);
}

int ReadMetafile(const std::vector<std::uint8_t>& file, KitPixelBlock& block)
{
    auto source = KitSource::FromMemory(file.data(), file.size());
    return KitReadMagick(*source, KIT_FORMAT_WMF, 24, block);
}

}  // namespace

TEST(KitMagick, PaletteBmpReadsAsIndicesWithItsPaletteOrAsColours)
{
    TempDir dir;
    std::vector<std::uint8_t> rgb(6 * 4 * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        rgb[i] = std::uint8_t(i % 2 ? 200 : 20), rgb[i + 1] = 50, rgb[i + 2] = std::uint8_t(i / 3 % 3 * 100);
    WriteWithMagick(dir.File("p.bmp"), rgb, 6, 4, true);
    auto source = OpenOrDie(dir.File("p.bmp"));
    KitImageInfo info;
    ASSERT_EQ(KitGetBmpInfo(*source, info), KIT_OK);
    EXPECT_LE(info.bitsPerPixel, 8);  // GraphicsMagick picks 4 bits for so few colours
    EXPECT_EQ(info.width, 6);

    KitPixelBlock indexed;
    KitPalette palette;
    ASSERT_EQ(KitReadMagick(*source, KIT_FORMAT_BMP, 8, indexed, &palette), KIT_OK);
    KitPixelBlock colours;
    ASSERT_EQ(KitReadMagick(*source, KIT_FORMAT_BMP, 24, colours), KIT_OK);
    EXPECT_EQ(std::memcmp(colours.pixels.get(), rgb.data(), rgb.size()), 0);
    for (int i = 0; i < 24; ++i) {
        const KitRgbQuad& entry = palette.entries[indexed.pixels[i]];
        EXPECT_EQ(entry.red, rgb[i * 3]);
        EXPECT_EQ(entry.blue, rgb[i * 3 + 2]);
    }
}

TEST(KitMagick, PhotoCdGivesItsBaseImage)
{
    TempDir dir;
    WriteWithMagick(dir.File("a.pcd"), std::vector<std::uint8_t>(768 * 512 * 3, 128), 768, 512, false);
    auto source = OpenOrDie(dir.File("a.pcd"));
    EXPECT_EQ(KitDetectFormat(*source), KIT_FORMAT_PCD);
    KitPixelBlock block;
    ASSERT_EQ(KitReadMagick(*source, KIT_FORMAT_PCD, 24, block), KIT_OK);
    EXPECT_EQ(block.width, 768);
    EXPECT_EQ(block.height, 512);
    // Photo CD stores YCC; a mid grey comes back as a neutral grey near it.
    EXPECT_NEAR(block.pixels[1500], 128, 30);
    EXPECT_NEAR(block.pixels[1500], block.pixels[1501], 4);
}

TEST(KitMagick, PhotoCdOverviewsOfMoreThumbnailsThanADiscHoldsAreRefusedFromTheHeader)
{
    // The library walks every thumbnail with its progress reports off: 37 s for a thousand.
    const auto overview = [](std::size_t thumbnails, std::size_t held) {
        std::vector<std::uint8_t> bytes(2 * 0x800 + held * 192 * 128 * 3 / 2, 128);
        std::fill(bytes.begin(), bytes.begin() + 2 * 0x800, 0);
        std::memcpy(bytes.data(), "PCD_OPA", 7);
        std::memcpy(bytes.data() + 0x800, "PCD_IPI", 7);
        bytes[10] = std::uint8_t(thumbnails >> 8), bytes[11] = std::uint8_t(thumbnails);
        return bytes;
    };
    const struct {
        std::size_t thumbnails, held;
        int expected;
    } cases[] = {{101, 101, KIT_ERR_UNSUPPORTED}, {65535, 8, KIT_ERR_UNSUPPORTED}, {20, 8, KIT_ERR_CORRUPT}};
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> bytes = overview(c.thumbnails, c.held);
        auto source = KitSource::FromMemory(bytes.data(), bytes.size());
        KitPixelBlock block;
        EXPECT_EQ(KitReadMagick(*source, KIT_FORMAT_PCD, 24, block), c.expected) << c.thumbnails;
        EXPECT_TRUE(block.Empty());
    }
}

TEST(KitMagick, HeadersPromisingMoreThanTheFileHoldsAreRefused)
{
    TempDir dir;
    KitPixelBlock block;
    WriteFileBytes(dir.File("junk.pcx"), {0x0A, 5, 1, 8, 1, 2});
    EXPECT_NE(KitReadMagick(*OpenOrDie(dir.File("junk.pcx")), KIT_FORMAT_PCX, 24, block), KIT_OK);
    // A placeable metafile of ours whose frame says 65472 x 8160 or 9600 x 9600 pixels.
    const std::vector<std::uint8_t> rgb = {10, 20, 30, 40, 50, 60};
    ASSERT_EQ(WriteWith(dir.File("small.wmf"), [&](KitDestination& d) { return KitWriteWMF(d, rgb.data(), 2, 1, 6, 24, 1); }),
              KIT_OK);
    for (const auto& [right, bottom, unitsPerInch] : {std::tuple{32736, 4080, 48}, std::tuple{9600, 9600, 96}}) {
        std::vector<std::uint8_t> wmf = ReadFileBytes(dir.File("small.wmf"));
        const auto put16 = [&wmf](std::size_t at, int v) { wmf[at] = std::uint8_t(v), wmf[at + 1] = std::uint8_t(v >> 8); };
        put16(10, right), put16(12, bottom), put16(14, unitsPerInch);
        std::uint16_t checksum = 0;
        for (std::size_t i = 0; i < 20; i += 2)
            checksum ^= std::uint16_t(wmf[i] | wmf[i + 1] << 8);
        put16(20, checksum);
        WriteFileBytes(dir.File("huge.wmf"), wmf);
        EXPECT_EQ(KitReadMagick(*OpenOrDie(dir.File("huge.wmf")), KIT_FORMAT_WMF, 24, block), KIT_ERR_TOO_LARGE) << right;
        EXPECT_TRUE(block.Empty());
    }
}

TEST(KitMagick, MetafilesOfOneBitmapAtItsOwnSizeReadBackAsItsPixels)
{
    // An odd width, so that the bitmap's rows are padded. The library would take seconds over
    // this file (half a minute at 24 MP), more than the read may spend: read as the bitmap.
    TempDir dir;
    const int width = 2001, height = 1500;
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = std::uint8_t(i * 37 + 11);
    ASSERT_EQ(WriteWith(dir.File("ours.wmf"),
                        [&](KitDestination& d) { return KitWriteWMF(d, rgb.data(), width, height, width * 3, 24, 1); }),
              KIT_OK);
    // The same with state records another program writes before the bitmap (stretching mode,
    // background mode), which do not change a copy of its own pixels.
    std::vector<std::uint8_t> theirs = ReadFileBytes(dir.File("ours.wmf"));
    const std::size_t records = 22 + 18 + 20;  // placeable header, header, window origin and extent
    theirs.insert(theirs.begin() + std::ptrdiff_t(records), {4, 0, 0, 0, 0x07, 0x01, 3, 0, 4, 0, 0, 0, 0x02, 0x01, 1, 0});
    WriteFileBytes(dir.File("theirs.wmf"), theirs);
    for (const char* name : {"ours.wmf", "theirs.wmf"}) {
        KitPixelBlock block;
        ASSERT_EQ(KitReadMagick(*OpenOrDie(dir.File(name)), KIT_FORMAT_WMF, 24, block), KIT_OK) << name;
        ASSERT_EQ(block.width, width);
        ASSERT_EQ(block.height, height);
        int differing = 0;
        for (int y = 0; y < height; ++y)
            differing += std::memcmp(block.pixels.get() + std::size_t(y) * block.RowBytes(),
                                     &rgb[std::size_t(y) * width * 3], std::size_t(width) * 3) != 0;
        EXPECT_EQ(differing, 0) << name;
    }
}

TEST(KitMagick, MetafilesThatWouldKeepTheLibraryBusyForMinutesAreRefused)
{
    using W = WmfBuilder;
    // 200,000 nested saved states (1.2 MB): the library looks through all of them on every
    // allocation. Once twenty seconds.
    W nested(100);
    for (int i = 0; i < 200000; ++i)
        nested.Add(W::kSaveDc, {});
    // One thin line through 2,000 random points of a 2,000 pixel square: the rasteriser visits
    // every pixel once for every edge. Once twenty seconds.
    W scribble(2000);
    std::vector<int> points{2000};
    std::mt19937 random(1);
    for (int i = 0; i < 2 * 2000; ++i)
        points.push_back(int(random() % 2000));
    scribble.Add(W::kPolyline, points);
    // Sixty rectangles over the whole of a 4,000 pixel square.
    W overdraw(4000);
    overdraw.Add(W::kCreateBrush, {0, 0xFF, 0, 0}).Add(W::kSelectObject, {0});
    for (int i = 0; i < 60; ++i)
        overdraw.Add(W::kRectangle, {4000, 4000, 0, 0});
    for (const W* file : {&nested, &scribble, &overdraw}) {
        KitPixelBlock block;
        EXPECT_EQ(ReadMetafile(file->Bytes(), block), KIT_ERR_UNSUPPORTED);
        EXPECT_TRUE(block.Empty());
    }
}

TEST(KitMagick, OrdinaryMetafileDrawingReads)
{
    // A white page and three hundred small red squares, each inside its own saved state.
    using W = WmfBuilder;
    W drawing(400);
    drawing.Add(W::kRectangle, {400, 400, 0, 0});
    drawing.Add(W::kCreateBrush, {0, 0xFF, 0, 0}).Add(W::kSelectObject, {0});
    drawing.Add(W::kCreatePen, {5, 0, 0, 0, 0}).Add(W::kSelectObject, {1});  // no outline
    for (int i = 0; i < 300; ++i) {
        const int x = i % 20 * 20, y = i / 20 * 20;
        drawing.Add(W::kSaveDc, {}).Add(W::kPolygon, {4, x, y, x + 10, y, x + 10, y + 10, x, y + 10});
        drawing.Add(W::kRestoreDc, {-1});
    }
    KitPixelBlock block;
    CWorkMeterScope scope;
    ASSERT_EQ(ReadMetafile(drawing.Bytes(), block), KIT_OK);
    // Counted, not timed: the same on any machine, and far inside the read's budget.
    EXPECT_LT(scope.Meter().Spent(), scope.Meter().Budget() / 4);
    ASSERT_EQ(block.width, 400);
    ASSERT_EQ(block.height, 400);
    const auto at = [&block](int x, int y) { return block.pixels.get() + (std::size_t(y) * block.width + x) * 3; };
    EXPECT_EQ(at(25, 45)[0], 0xFF);  // inside a square
    EXPECT_EQ(at(25, 45)[1], 0);
    EXPECT_EQ(at(35, 55)[1], 0xFF);  // between squares
}

TEST(KitMagick, MetafileTextReads)
{
    // Black text in an ordinary font on a white page: the library needs the font's outlines.
    using W = WmfBuilder;
    for (const char* face : {"Arial", "Times New Roman", "Courier New"}) {
        W drawing(200);
        drawing.Add(W::kRectangle, {200, 200, 0, 0});
        std::vector<int> font = {-40, 0, 0, 0, 700, 0, 0, 0, 0};  // height, ..., weight, flags
        for (int word : W::Packed(face, true))
            font.push_back(word);
        drawing.Add(W::kCreateFont, font).Add(W::kSelectObject, {0}).Add(W::kSetBkMode, {1});
        std::vector<int> text = {6};
        for (int word : W::Packed("HHHHHH", false))
            text.push_back(word);
        text.insert(text.end(), {80, 10});  // y, x
        drawing.Add(W::kTextOut, text);
        KitPixelBlock block;
        ASSERT_EQ(ReadMetafile(drawing.Bytes(), block), KIT_OK) << face;
        ASSERT_EQ(block.width, 200);
        std::size_t dark = 0;
        for (std::size_t i = 0; i < std::size_t(block.width) * block.height * 3; i += 3)
            dark += block.pixels[i] < 128 && block.pixels[i + 1] < 128 && block.pixels[i + 2] < 128;
        EXPECT_GT(dark, 200u) << face << ": the letters are drawn";
    }
}

TEST(KitMagick, ReadsOnSeveralThreadsNeitherWaitForNorChargeEachOther)
{
    using W = WmfBuilder;
    // Ten clipped squares: a third of a second of the library's work.
    W drawing(400);
    drawing.Add(W::kCreateBrush, {0, 0xFF, 0, 0}).Add(W::kSelectObject, {0});
    for (int i = 0; i < 10; ++i)
        drawing.Add(W::kSaveDc, {}).Add(W::kIntersectClipRect, {300, 300, i, i}).Add(W::kRectangle, {390, 390, 5, 5})
            .Add(W::kRestoreDc, {-1});
    const std::vector<std::uint8_t> bytes = drawing.Bytes();
    // A read in progress on this thread, its meter in place for the library's reports...
    CWorkMeter inProgress{std::shared_ptr<CReadCancel>()};
    const KitMagickMeter held(inProgress);
    // ...while another thread reads a metafile the library draws on its own threads too.
    int error = -1;
    std::uint64_t spent = 0;
    std::thread other([&] {
        CWorkMeterScope scope;
        KitPixelBlock block;
        error = ReadMetafile(bytes, block);
        spent = scope.Meter().Spent();
    });
    other.join();
    EXPECT_EQ(error, KIT_OK);
    EXPECT_GT(spent, 0u);
    EXPECT_EQ(inProgress.Spent(), 0u);
}

TEST(KitMagick, PlainBmpReadsAsTheLibraryReadsIt)
{
    // The kit's own reader serves pictures too large for the library: on small ones both agree.
    TempDir dir;
    std::vector<std::uint8_t> rgb(9 * 5 * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = std::uint8_t(i * 37 % 251);
    WriteWithMagick(dir.File("rgb.bmp"), rgb, 9, 5, false);
    // The library writes palette files run-length coded: these are made here, uncompressed.
    for (const int bits : {8, 1}) {
        const std::uint32_t colours = bits == 8 ? 200 : 2, rowBytes = bits == 8 ? 12 : 4;
        std::vector<std::uint8_t> file = {'B', 'M'};
        const std::uint32_t start = 54 + 4 * colours;
        for (std::uint32_t v : {start + rowBytes * 5, 0u, start, 40u, 9u, 5u})
            for (int i = 0; i < 4; ++i)
                file.push_back(std::uint8_t(v >> (8 * i)));
        file.insert(file.end(), {1, 0, std::uint8_t(bits), 0, 0, 0, 0, 0});
        file.insert(file.end(), 12, 0);  // image size, resolution
        for (std::uint32_t v : {colours, 0u})
            for (int i = 0; i < 4; ++i)
                file.push_back(std::uint8_t(v >> (8 * i)));
        for (std::uint32_t i = 0; i < colours; ++i)
            file.insert(file.end(), {std::uint8_t(i * 3), std::uint8_t(255 - i), std::uint8_t(i * 7), 0});
        for (std::uint32_t i = 0; i < rowBytes * 5; ++i)
            file.push_back(bits == 8 ? std::uint8_t(i % rowBytes < 9 ? i * 13 % 200 : 0) : std::uint8_t(i * 77));
        std::ofstream(dir.File(bits == 8 ? "palette.bmp" : "bilevel.bmp"), std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    // The 24-bit file stored top row first: height negated, rows reversed.
    std::ifstream in(dir.File("rgb.bmp"), std::ios::binary);
    std::vector<std::uint8_t> topDown((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t start = KitLe32(topDown.data() + 10), rowBytes = 28;
    std::vector<std::uint8_t> flipped(topDown.begin(), topDown.begin() + std::ptrdiff_t(start));
    for (int y = 4; y >= 0; --y)
        flipped.insert(flipped.end(), topDown.begin() + std::ptrdiff_t(start + y * rowBytes),
                       topDown.begin() + std::ptrdiff_t(start + (y + 1) * rowBytes));
    const std::int32_t negative = -5;
    std::memcpy(flipped.data() + 22, &negative, 4);
    std::ofstream(dir.File("topdown.bmp"), std::ios::binary).write(reinterpret_cast<const char*>(flipped.data()),
                                                                     std::streamsize(flipped.size()));

    for (const char* name : {"rgb.bmp", "palette.bmp", "bilevel.bmp", "topdown.bmp"}) {
        auto source = OpenOrDie(dir.File(name));
        KitImageInfo info;
        ASSERT_EQ(KitGetBmpInfo(*source, info), KIT_OK) << name;
        for (const int bits : {24, info.bitsPerPixel}) {
            KitPixelBlock library, own;
            KitPalette libraryPalette, ownPalette;
            ASSERT_EQ(KitReadMagick(*source, KIT_FORMAT_BMP, bits, library, &libraryPalette), KIT_OK) << name << bits;
            ASSERT_EQ(KitReadPlainBMP(*source, bits, own, &ownPalette), KIT_OK) << name << bits;
            ASSERT_EQ(own.ByteCount(), library.ByteCount()) << name << bits;
            EXPECT_EQ(std::memcmp(own.pixels.get(), library.pixels.get(), own.ByteCount()), 0) << name << bits;
            if (bits < 24) {
                EXPECT_EQ(ownPalette.count, libraryPalette.count) << name;
                for (int i = 0; i < ownPalette.count; ++i)
                    EXPECT_EQ(KitColorOf(ownPalette.entries[i]), KitColorOf(libraryPalette.entries[i])) << name << i;
            }
        }
    }
    // Shorter than its rows, or compressed: not read.
    std::vector<std::uint8_t> truncated(flipped.begin(), flipped.end() - 10);
    std::vector<std::uint8_t> compressed = flipped;
    compressed[30] = 1;
    for (const auto& [bytes, error] : {std::pair{truncated, KIT_ERR_READ}, {compressed, KIT_ERR_UNSUPPORTED}}) {
        KitPixelBlock block;
        auto source = KitSource::FromMemory(bytes.data(), bytes.size());
        EXPECT_EQ(KitReadPlainBMP(*source, 24, block), error);
        EXPECT_TRUE(block.Empty());
    }
}

TEST(KitMagick, ABmpTooLargeForTheLibraryIsReadByTheKitOrRefused)
{
    // 14,000 x 14,000 at one bit: the library's cache would take 2 GB for a 25 MB file.
    constexpr int kSide = 14000;
    const std::size_t rowBytes = (kSide + 31) / 32 * 4;
    std::vector<std::uint8_t> file = {'B', 'M'};
    for (std::uint32_t v : {std::uint32_t(62 + rowBytes * kSide), 0u, 62u, 40u, std::uint32_t(kSide),
                            std::uint32_t(kSide)})
        for (int i = 0; i < 4; ++i)
            file.push_back(std::uint8_t(v >> (8 * i)));
    file.insert(file.end(), {1, 0, 1, 0});  // planes, bits
    file.insert(file.end(), 24, 0);         // uncompressed, sizes, resolution, colours
    file.insert(file.end(), {0, 0, 0, 0, 255, 255, 255, 0});
    file.resize(62 + rowBytes * kSide, 0xAA);
    KitPixelBlock block;
    KitPalette palette;
    auto source = KitSource::FromMemory(file.data(), file.size());
    ASSERT_EQ(KitReadMagick(*source, KIT_FORMAT_BMP, 1, block, &palette), KIT_OK);
    EXPECT_EQ(block.width, kSide);
    EXPECT_EQ(block.pixels[0], 0xAA);
    EXPECT_EQ(palette.count, 2);

    file[30] = 2;  // RLE4 at one bit a pixel: a layout the kit does not know, and the library may not
    auto compressed = KitSource::FromMemory(file.data(), file.size());
    EXPECT_EQ(KitReadMagick(*compressed, KIT_FORMAT_BMP, 1, block, &palette), KIT_ERR_TOO_LARGE);
    EXPECT_TRUE(block.Empty());
}
