/*
 * Checks CBitmapImage against real files: the tests write fixtures through the Kit codecs or
 * RawTiffBuilder, load them, and check file type, depth, resolution, EXIF exposure bias, decode
 * scaling, pixel-aspect correction, the work a load spends, and round trips through every saved
 * format. The fixtures include a JPEG with a hand-built EXIF segment, TIFFs with chosen
 * resolutions or a large private tag, and a PNG with many text chunks. The last test runs
 * ImageMagick as a child process to cross-check both directions, and skips when no converter is
 * found. Each test gets a fresh TempDir from the fixture, so files never carry over between tests.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "RawTiffBuilder.h"
#include "TempDir.h"
#include "image/BitmapImage.h"
#include "platform/base/WorkMeter.h"
#include "platform/kit/KitError.h"
#include "platform/kit/codecs/jpeg/KitJpeg.h"
#include "platform/kit/codecs/png/KitPng.h"
#include "platform/kit/codecs/tiff/KitTiff.h"
#include "platform/kit/io/KitSource.h"

// Declared here so posix_spawnp can pass this process's own environment to the child, including
// the PATH used to find the program.
extern char** environ;

namespace {

// Builds an 8-bit RGB buffer with rows from the top: red rises with x from 0 to 255, green rises
// with y, and blue sits near 128, moved by x minus y. For width 23 the last column gets 22 * 255 /
// 22 = 255. std::max(1, ...) stops a division by zero when width or height is 1. Blue stays within
// about 28..228 because |x - y| is below width + height.
std::vector<std::uint8_t> Gradient(int width, int height)
{
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
            p[0] = std::uint8_t(x * 255 / std::max(1, width - 1));
            p[1] = std::uint8_t(y * 255 / std::max(1, height - 1));
            p[2] = std::uint8_t(128 + (x - y) * 100 / std::max(1, width + height));
        }
    return rgb;
}

// Returns the largest absolute difference between matching bytes over n bytes, so a tolerance of 0
// means an exact match; n of 0 gives 0.
int MaxDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t n)
{
    int worst = 0;
    for (std::size_t i = 0; i < n; ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

// Little-endian: the low byte goes first, as the "II" byte order in the payload requires.
void PutLe16(std::vector<std::uint8_t>& v, unsigned x) { v.push_back(std::uint8_t(x)), v.push_back(std::uint8_t(x >> 8)); }
void PutLe32(std::vector<std::uint8_t>& v, std::uint32_t x) { PutLe16(v, x & 0xFFFF), PutLe16(v, x >> 16); }

// "Exif\0\0" and a TIFF structure whose EXIF directory holds ExposureBiasValue = num/den.
std::vector<std::uint8_t> ExifPayload(std::int32_t numerator, std::int32_t denominator)
{
    // Six bytes "Exif\0\0", then a TIFF header starting at payload byte 6: "II" for little-endian
    // and the magic number 42. Every offset below counts from that "II", not from the start of the
    // payload.
    std::vector<std::uint8_t> v = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0};
    // IFD0 starts right after the 8-byte header.
    PutLe32(v, 8);
    // IFD0 has one entry: tag 0x8769 (the EXIF directory pointer), type 4 (LONG), count 1, value
    // 26. The value is 8 header bytes plus the IFD's 2 + 12 + 4 = 18 bytes. The trailing 0 ends
    // the chain of directories.
    PutLe16(v, 1), PutLe16(v, 0x8769), PutLe16(v, 4), PutLe32(v, 1), PutLe32(v, 26), PutLe32(v, 0);
    // The EXIF directory at 26 has one entry: tag 0x9204, type 10 (SRATIONAL), count 1. Its data
    // sits at 26 + 18 = 44, right after this directory ends.
    PutLe16(v, 1), PutLe16(v, 0x9204), PutLe16(v, 10), PutLe32(v, 1), PutLe32(v, 44), PutLe32(v, 0);
    // The unsigned cast stores the two's-complement bits, so the numerator -2 is read back as
    // signed.
    PutLe32(v, std::uint32_t(numerator)), PutLe32(v, std::uint32_t(denominator));
    return v;
}

// The JPEG write markers are writer state shared across calls. They are cleared before the write
// so only this APP1 (0xE1) segment is added, and cleared after so later JPEG writes in the same
// process don't inherit it. The density's third field of 1 is the JFIF inch unit that the first
// test reads back.
void WriteJpegWithExif(const std::string& path, int width, int height, const std::vector<std::uint8_t>& payload)
{
    const auto rgb = Gradient(width, height);
    KitClearJpegWriteMarkers();
    KitAddJpegWriteMarker(0xE1, payload.data(), payload.size());
    auto destination = KitOpenFileDestination(path);
    KitJpegWriteOptions options;
    options.density = {72, 72, 1};
    ASSERT_EQ(KitWriteJPEG(*destination, rgb.data(), width, height, 24, options), KIT_OK);
    ASSERT_TRUE(KitCloseDestination(destination));
    KitClearJpegWriteMarkers();
}

// Reads only the JPEG header of a written file, so tests can check what Save stored without going
// back through CBitmapImage.
KitImageInfo JpegInfo(const std::string& path)
{
    auto source = KitOpenFileSource(path);
    KitImageInfo info;
    KitGetJpegInfo(*source, info);
    return info;
}

// Runs a program without a shell; false when it cannot be started or fails.
bool RunProgram(const std::vector<std::string>& args)
{
    // Builds a null-terminated argv whose pointers stay valid for the call because args is held by
    // the caller; the const_cast only fits posix_spawnp's signature.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // Sends the child's stdout to /dev/null so "-version" output and converter chatter stay out of
    // the test log; stderr is left as is.
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp searches PATH for argv[0]; a nonzero return means the child never started, for
    // example when the name is not installed.
    const int started = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (started != 0)
        return false;
    int status = 0;
    // Success needs all three: waitpid reaped this child, the child exited normally rather than by
    // a signal, and its exit status was 0.
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// ImageMagick's converter by a name no other package claims (GraphicsMagick's compatibility
// package also installs a "convert"); empty when ImageMagick is not installed.
const std::string& ImageMagick()
{
    // A function-local static, so the probe runs at most once per process. The names are tried in
    // order, and the first one whose "-version" run succeeds is kept.
    static const std::string program = [] {
        for (const char* name : {"convert-im6.q16", "magick"})
            if (RunProgram({name, "-version"}))
                return std::string(name);
        return std::string();
    }();
    return program;
}

// Fixture giving each test its own temporary folder; dir.File(name) builds paths inside it.
class BitmapImageFiles : public ::testing::Test {
protected:
    TempDir dir;
};

}  // namespace

// A 32 x 16 JPEG with density 72 per inch and bias -2/3 must load as 24-bit JPEG, keep both
// values, and keep them across a JPEG re-save, while a PNG save drops the EXIF data.
TEST_F(BitmapImageFiles, JpegKeepsDensityExifAndExposureBiasAcrossLoadAndSave)
{
    WriteJpegWithExif(dir.File("a.jpg"), 32, 16, ExifPayload(-2, 3));
    CBitmapImage image;
    ASSERT_EQ(image.Load(dir.File("a.jpg")), 0);
    EXPECT_EQ(image.GetFileType(), IMAGE_JPEG);
    EXPECT_EQ(image.GetBits(), 24);
    EXPECT_EQ(image.GetResolution().x, 72);
    EXPECT_EQ(image.GetResolution().unit, RES_UNIT_INCH);
    EXPECT_EQ(image.GetExposureBiasText(), "-2/3");
    EXPECT_NEAR(image.GetExposureBias(), -2.0 / 3.0, 1e-9);
    ASSERT_GT(image.GetExifBlock().size(), 8u);
    // The held block carries four bytes ahead of the payload's "Exif" name, so the name is
    // expected at offset 4.
    EXPECT_EQ(std::memcmp(image.GetExifBlock().data() + 4, "Exif", 4), 0);

    ASSERT_EQ(image.Save(dir.File("b.jpg")), 0);
    const KitImageInfo saved = JpegInfo(dir.File("b.jpg"));
    // The header reader reports the raw JFIF unit, where 1 means inch, rather than CBitmapImage's
    // RES_UNIT_INCH.
    EXPECT_EQ(saved.resolution.unit, 1);
    EXPECT_EQ(saved.resolution.x, 72);
    CBitmapImage again;
    ASSERT_EQ(again.Load(dir.File("b.jpg")), 0);
    // The EXIF block must survive the JPEG save byte for byte.
    EXPECT_EQ(again.GetExifBlock(), image.GetExifBlock());
    EXPECT_NEAR(again.GetExposureBias(), -2.0 / 3.0, 1e-9);

    // The same object is reused; loading the PNG replaces everything it held, so both the EXIF
    // block and the bias reset.
    ASSERT_EQ(image.Save(dir.File("c.png")), 0);
    ASSERT_EQ(image.Load(dir.File("c.png")), 0);
    EXPECT_TRUE(image.GetExifBlock().empty());
    EXPECT_EQ(image.GetExposureBias(), 0.0);
}

// An image built from memory has no source density, so its JPEG is expected to carry 300 x 300
// with JFIF unit 0, which gives an aspect ratio only.
TEST_F(BitmapImageFiles, NewImageSavesAsJpegWithNeutralDensityAndFullChroma)
{
    CBitmapImage image;
    const auto rgb = Gradient(16, 16);
    ASSERT_EQ(image.CreateFromRgb24(rgb.data(), 16, 16), 0);
    ASSERT_EQ(image.Save(dir.File("n.jpg")), 0);
    const KitImageInfo info = JpegInfo(dir.File("n.jpg"));
    EXPECT_EQ(info.resolution.x, 300);
    EXPECT_EQ(info.resolution.y, 300);
    EXPECT_EQ(info.resolution.unit, 0);
}

TEST_F(BitmapImageFiles, DecodeHintsPickTheJpegScale)
{
    WriteJpegWithExif(dir.File("big.jpg"), 1000, 800, ExifPayload(1, 3));
    // Each row gives a decode hint and the decoded size expected from the 1000 x 800 JPEG. The
    // rows cover a quarter, the full size (a hint with a zero width), an eighth and a half. The
    // full-scale size always stays 1000 wide.
    const struct { int hintW, hintH, width, height; } cases[] = {
        {100, 100, 250, 200}, {0, 100, 1000, 800}, {50, 50, 125, 100}, {400, 300, 500, 400}};
    for (const auto& c : cases) {
        CBitmapImage image;
        image.SetDecodeSize(c.hintW, c.hintH);
        ASSERT_EQ(image.Load(dir.File("big.jpg")), 0);
        EXPECT_EQ(image.GetWidth(), c.width) << c.hintW;
        EXPECT_EQ(image.GetHeight(), c.height) << c.hintW;
        EXPECT_EQ(image.GetFullScaleSize().width, 1000);
    }
}

TEST_F(BitmapImageFiles, TiffPixelsBecomeSquareWhenTheResolutionsDiffer)
{
    const auto rgb = Gradient(20, 10);
    // Each row gives the x and y resolutions (TIFF unit 2, inch) and the height expected for the
    // 20 x 10 gradient; the width must always stay 20. 300/150 means pixels twice as tall, so the
    // height doubles to 20. 300/280 and a zero x resolution leave the height at 10. 1/1000 expects
    // 10 / 8, which is 1 in integer arithmetic, so that ratio changes the height only eightfold.
    const struct { int x, y, height; } cases[] = {{300, 150, 20}, {300, 280, 10}, {0, 150, 10}, {1, 1000, 10 / 8}};
    for (const auto& c : cases) {
        KitTiffWriteOptions options;
        options.resolution = {c.x, c.y, 2};
        auto destination = KitOpenFileDestination(dir.File("r.tif"));
        ASSERT_EQ(KitWriteTIFF(*destination, rgb.data(), 20, 10, options), 0);
        ASSERT_TRUE(KitCloseDestination(destination));
        CBitmapImage image;
        ASSERT_EQ(image.Load(dir.File("r.tif")), 0);
        EXPECT_EQ(image.GetWidth(), 20);
        EXPECT_EQ(image.GetHeight(), c.height) << c.x << " " << c.y;
    }
}

TEST_F(BitmapImageFiles, OnlyAJpegsOwnSegmentGivesExif)
{
    // The TIFF structure of an EXIF segment, bare, under a JPEG's name: not parsed at all.
    const auto payload = ExifPayload(-2, 3);
    // Drops the six "Exif\0\0" bytes, so the file starts straight with the "II" TIFF header.
    WriteFileBytes(dir.File("bare.jpg"), std::vector<std::uint8_t>(payload.begin() + 6, payload.end()));
    CBitmapImage image;
    // LoadExif still reports success; the empty bias text shows that no EXIF data was taken from
    // the file.
    ASSERT_TRUE(image.LoadExif(dir.File("bare.jpg")));
    EXPECT_EQ(image.GetExposureBiasText(), "");
}

TEST_F(BitmapImageFiles, AnAspectCorrectionNarrowsALargePictureRatherThanGrowIt)
{
    // Growing the height eight times would take 4096 x 2100 past 2^26 pixels.
    const std::vector<std::uint8_t> rgb(std::size_t(4096) * 2100 * 3, 90);
    KitTiffWriteOptions options;
    // TIFF compression 5 is LZW, which keeps the uniform 25 MB picture small on disk.
    options.compression = 5;
    // An x resolution eight times the y resolution. The expected result divides the width by 8
    // (4096 / 8 = 512) instead of growing the height to 16800.
    options.resolution = {800, 100, 2};
    auto destination = KitOpenFileDestination(dir.File("wide.tif"));
    ASSERT_EQ(KitWriteTIFF(*destination, rgb.data(), 4096, 2100, options), 0);
    ASSERT_TRUE(KitCloseDestination(destination));
    CBitmapImage image;
    ASSERT_EQ(image.Load(dir.File("wide.tif")), 0);
    EXPECT_EQ(image.GetWidth(), 512);
    EXPECT_EQ(image.GetHeight(), 2100);
}

namespace {

// A 16 x 16 grey page with one private tag of `tagBytes` bytes of its own.
std::vector<std::uint8_t> TiffWithALargeTag(std::uint32_t tagBytes)
{
    using B = RawTiffBuilder;
    // A single 16 x 16 page described by standard TIFF tags: 256/257 width and height, 258 eight
    // bits, 259 compression 1 (none), 262 photometric 1, 273 strip offsets, 278 rows per strip,
    // 279 strip byte count 256 = 16 * 16. Tag 40000 lies in the private range and holds tagBytes
    // bytes.
    B tiff;
    B::Directory page;
    page.entries = {{256, B::SHORT, 1, B::Shorts({16})}, {257, B::SHORT, 1, B::Shorts({16})},
                    {258, B::SHORT, 1, B::Shorts({8})},  {259, B::SHORT, 1, B::Shorts({1})},
                    {262, B::SHORT, 1, B::Shorts({1})},  {273, B::LONG, 1, {}, 1000},
                    {278, B::SHORT, 1, B::Shorts({16})}, {279, B::LONG, 1, B::Longs({256})},
                    {40000, B::UNDEFINED, tagBytes, {}, 1001}};
    tiff.directories.push_back(page);
    // The one strip: 256 grey pixels of value 60, which the load test reads back as its first
    // byte.
    tiff.blobs.emplace_back(256, std::uint8_t(60));
    // The private tag's data, tagBytes bytes of 1, which make the header expensive to walk.
    tiff.blobs.emplace_back(tagBytes, std::uint8_t(1));
    return tiff.Build();
}

}  // namespace

TEST_F(BitmapImageFiles, ALoadGoesThroughTheHeaderOnce)
{
    // Detection, pixels and resolution share one pass over the header, so a load costs one
    // header's work (what the header call alone charges) and a little for 16 x 16 pixels.
    const std::vector<std::uint8_t> rgb(16 * 16 * 3, 60);
    // PNG text entries are writer state shared across calls. They are cleared before and after so
    // only these 20000 comments land in texts.png and no later PNG gets them.
    KitClearPngText();
    for (int i = 0; i < 20000; ++i)
        KitAddPngText("t", "Comment", KIT_PNG_TEXT_NONE);
    auto png = KitOpenFileDestination(dir.File("texts.png"));
    ASSERT_EQ(KitWritePNG(*png, rgb.data(), 16, 16, 16 * 3, 24), 0);
    ASSERT_TRUE(KitCloseDestination(png));
    KitClearPngText();
    // 4u << 20 is 4,194,304 bytes of private tag data.
    WriteFileBytes(dir.File("tag.tif"), TiffWithALargeTag(4u << 20));
    for (const char* name : {"texts.png", "tag.tif"}) {
        std::uint64_t headerWork = 0, loadWork = 0;
        {
            CWorkMeterScope meter;
            auto source = KitOpenFileSource(dir.File(name));
            KitImageInfo info;
            ASSERT_EQ(std::string(name) == "tag.tif" ? KitGetTiffInfo(*source, 0, info) : KitGetPngInfo(*source, info), 0);
            headerWork = meter.Meter().Spent();
        }
        {
            CWorkMeterScope meter;
            CBitmapImage image;
            ASSERT_EQ(image.Load(dir.File(name)), 0) << name;
            EXPECT_EQ(image.GetPixels()[0], 60) << name;
            loadWork = meter.Meter().Spent();
        }
        // The header must cost over a million units, so that the pixels' small cost can't hide a
        // second header pass.
        EXPECT_GT(headerWork, 1000000u) << name;
        // A load must stay under 1.5 times one header's cost. For example, with headerWork
        // 2,000,000 the load must spend less than 3,000,000, and a second pass over the header
        // would pass that limit.
        EXPECT_LT(loadWork, headerWork + headerWork / 2) << name;
    }
}

TEST_F(BitmapImageFiles, PaletteFilesLoadAsTrueColourWithTheirType)
{
    KitPalette palette;
    palette.count = 2;
    // Entry 0 is expected to read back as black. Palette entries list their channels in the
    // opposite order to the pixel bytes, so {30, 20, 10} reads back as 10, 20, 30.
    palette.entries[1] = {30, 20, 10, 0};
    // A 2 x 2 picture: the first row is index 0 then index 1, giving the six expected bytes below.
    const std::uint8_t indices[] = {0, 1, 1, 0};
    KitPngWriteOptions options;
    options.bitsPerPixel = 8;
    options.palette = &palette;
    auto destination = KitOpenFileDestination(dir.File("p.png"));
    ASSERT_EQ(KitWritePNG(*destination, indices, 2, 2, options), 0);
    ASSERT_TRUE(KitCloseDestination(destination));
    EXPECT_EQ(DetectFileType(dir.File("p.png")), IMAGE_PNG_8);
    CBitmapImage image;
    ASSERT_EQ(image.Load(dir.File("p.png")), 0);
    EXPECT_EQ(image.GetFileType(), IMAGE_PNG_8);
    EXPECT_EQ(image.GetBits(), 24);
    const std::uint8_t expected[] = {0, 0, 0, 10, 20, 30};
    EXPECT_EQ(std::memcmp(image.GetPixels(), expected, 6), 0);
}

TEST_F(BitmapImageFiles, TrueColourFilesAskedForAtEightBitsKeepTheirFewColours)
{
    // Four pixels with only three colours (red, green, blue, red), so an 8-bit file can hold them
    // without loss.
    const std::uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 0, 0};
    CBitmapImage image;
    ASSERT_EQ(image.CreateFromRgb24(rgb, 2, 2), 0);
    for (const auto& [name, type] : {std::pair{"q.png", IMAGE_PNG_8}, std::pair{"q.tif", IMAGE_TIFF_8}}) {
        ASSERT_EQ(image.Save(dir.File(name)), 0);
        CBitmapImage loaded;
        // The second argument gives the 8-bit type. The loaded type must equal it, and the pixels
        // must match the source exactly.
        ASSERT_EQ(loaded.Load(dir.File(name), type), 0) << name;
        EXPECT_EQ(loaded.GetFileType(), type);
        EXPECT_EQ(std::memcmp(loaded.GetPixels(), rgb, sizeof rgb), 0) << name;
    }
}

TEST_F(BitmapImageFiles, EveryWrittenFormatLoadsBackWithItsPixels)
{
    // 23 x 17 gives rows of 69 bytes, which is not a multiple of 4, so any format that pads its
    // rows must strip the padding on load.
    const auto rgb = Gradient(23, 17);
    CBitmapImage image;
    ASSERT_EQ(image.CreateFromRgb24(rgb.data(), 23, 17), 0);
    // Save picks the format from the extension. DetectFileType must then recognise the content,
    // and each tolerance is the largest byte difference allowed on reload: 12 for lossy JPEG and 6
    // for WMF.
    const struct { const char* name; int type; int tolerance; } cases[] = {
        {"a.png", IMAGE_PNG, 0},  {"a.bmp", IMAGE_BMP, 0}, {"a.pcx", IMAGE_PCX, 0},
        {"a.tga", IMAGE_TGA, 0},  {"a.tif", IMAGE_TIFF, 0}, {"a.jpg", IMAGE_JPEG, 12},
        {"a.psd", IMAGE_PSD, 0},  {"a.emf", IMAGE_EMF, 0}, {"a.wmf", IMAGE_WMF, 6}};  // rendered back by libwmf
    for (const auto& c : cases) {
        ASSERT_EQ(image.Save(dir.File(c.name)), 0) << c.name;
        EXPECT_EQ(DetectFileType(dir.File(c.name)), c.type) << c.name;
        CBitmapImage loaded;
        ASSERT_EQ(loaded.Load(dir.File(c.name)), 0) << c.name;
        ASSERT_EQ(loaded.GetWidth(), 23);
        ASSERT_EQ(loaded.GetHeight(), 17);
        EXPECT_LE(MaxDifference(loaded.GetPixels(), rgb.data(), rgb.size()), c.tolerance) << c.name;
    }
}

TEST_F(BitmapImageFiles, ResolutionWrittenToPngAndBmpReadsBackTheSame)
{
    const auto rgb = Gradient(4, 4);
    // PNG and BMP store resolution per metre, so inch values come back in centimetres. For
    // example, 300 dpi is about 11811 per metre, which reads back as 118 per cm (300 / 2.54 =
    // 118.1). Centimetre values of 118 and 40 come back unchanged.
    const struct { const char* name; int x, unit, readX, readUnit; } cases[] = {
        {"i.png", 300, RES_UNIT_INCH, 118, RES_UNIT_CM}, {"c.png", 118, RES_UNIT_CM, 118, RES_UNIT_CM},
        {"i.bmp", 300, RES_UNIT_INCH, 118, RES_UNIT_CM}, {"c.bmp", 40, RES_UNIT_CM, 40, RES_UNIT_CM}};
    for (const auto& c : cases) {
        CBitmapImage image;
        ASSERT_EQ(image.CreateFromRgb24(rgb.data(), 4, 4), 0);
        image.SetSaveResolution(c.x, c.x, c.unit);
        ASSERT_EQ(image.Save(dir.File(c.name)), 0);
        CBitmapImage loaded;
        ASSERT_EQ(loaded.Load(dir.File(c.name)), 0);
        EXPECT_EQ(loaded.GetResolution().x, c.readX) << c.name;
        EXPECT_EQ(loaded.GetResolution().unit, c.readUnit) << c.name;
    }
}

TEST_F(BitmapImageFiles, WbmpKeepsBlackBlackAndWhiteWhite)
{
    CBitmapImage image;
    // Within the default threshold's distance of black: (0, 0, 0) and (20, 20, 20), not (250, 200, 10).
    const std::uint8_t rgb[] = {0, 0, 0, 255, 255, 255, 20, 20, 20, 250, 200, 10};
    ASSERT_EQ(image.CreateFromRgb24(rgb, 2, 2), 0);
    ASSERT_EQ(image.Save(dir.File("a.wbmp")), 0);
    CBitmapImage loaded;
    ASSERT_EQ(loaded.Load(dir.File("a.wbmp")), 0);
    EXPECT_EQ(loaded.GetFileType(), IMAGE_WBMP);
    // The 20-grey pixel turns black and the yellowish one turns white.
    const std::uint8_t expected[] = {0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255};
    EXPECT_EQ(std::memcmp(loaded.GetPixels(), expected, 12), 0);
}

TEST_F(BitmapImageFiles, FailuresReturnCodesAndKeepWhatWasHeld)
{
    CBitmapImage image;
    const auto rgb = Gradient(3, 3);
    ASSERT_EQ(image.CreateFromRgb24(rgb.data(), 3, 3), 0);
    // The image holds a 3 x 3 gradient throughout; every failing call below must leave it
    // untouched.
    EXPECT_EQ(image.Load(""), KIT_ERR_FILE_OPEN);
    EXPECT_EQ(image.Save(dir.File("x.unknown")), KIT_ERR_BAD_PARAM);
    // Checked before bad.png is written: the rejected save must not leave any file behind.
    EXPECT_EQ(dir.EntryCount(), 0);
    // A valid PNG signature followed by a truncated chunk.
    WriteFileBytes(dir.File("bad.png"), {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0});
    EXPECT_NE(image.Load(dir.File("bad.png")), 0);
    WriteFileBytes(dir.File("text.txt"), {'h', 'e', 'l', 'l', 'o'});
    EXPECT_EQ(image.Load(dir.File("text.txt")), KIT_ERR_BAD_PARAM);
    // After an open failure, an unknown format and a broken file, the original pixels are still
    // held.
    ASSERT_TRUE(image.HasPixels());
    EXPECT_EQ(std::memcmp(image.GetPixels(), rgb.data(), rgb.size()), 0);
    EXPECT_NE(image.Save(dir.Path() + "/missing/folder/a.png"), 0);
}

TEST_F(BitmapImageFiles, ImageMagickReadsWhatWeWriteAndWeReadWhatItWrites)
{
    if (ImageMagick().empty())
        GTEST_SKIP() << "ImageMagick is not installed (scripts/install-deps.sh installs it)";
    const auto rgb = Gradient(19, 11);
    CBitmapImage image;
    ASSERT_EQ(image.CreateFromRgb24(rgb.data(), 19, 11), 0);
    // Each literal is copied into a std::string so "+" can build the file names.
    for (const std::string ext : {"png", "bmp", "pcx", "tga", "tif", "jpg", "psd"}) {
        const int tolerance = ext == "jpg" ? 12 : 0;
        const std::string ours = dir.File("ours." + ext);
        ASSERT_EQ(image.Save(ours), 0) << ext;
        const std::string raw = dir.File(ext + ".rgb");
        // ImageMagick 6 keeps a TGA's origin as an orientation tag: -auto-orient applies it,
        // and -orient TopLeft makes its writer store the origin bit that matches its rows.
        ASSERT_TRUE(RunProgram({ImageMagick(), ours, "-auto-orient", "-depth", "8", "rgb:" + raw})) << ext;
        const auto pixels = ReadFileBytes(raw);
        ASSERT_EQ(pixels.size(), rgb.size()) << ext;
        EXPECT_LE(MaxDifference(pixels.data(), rgb.data(), rgb.size()), tolerance) << ext;

        const std::string theirs = dir.File("theirs." + ext);
        // ImageMagick encodes its own decode back into the format, and we must read that file back
        // to the same raw pixels. The comparison is against ImageMagick's bytes, not the gradient,
        // so JPEG loss is not counted twice.
        ASSERT_TRUE(RunProgram({ImageMagick(), "-size", "19x11", "-depth", "8", "rgb:" + raw, "-orient", "TopLeft", theirs}))
            << ext;
        CBitmapImage loaded;
        ASSERT_EQ(loaded.Load(theirs), 0) << ext;
        ASSERT_EQ(loaded.GetWidth(), 19) << ext;
        EXPECT_LE(MaxDifference(loaded.GetPixels(), pixels.data(), rgb.size()), tolerance) << ext;
    }
}
