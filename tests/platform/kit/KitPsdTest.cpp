/*
 * Checks the PSD codec end to end. Files come either from KitWritePSD or from PsdBuilder byte by
 * byte, and are read through a file or memory source with KitGetPsdHeader, KitReadPSD and
 * KitGetPsdPalette. Decoded pixels, palettes and error codes are compared with hand-worked values.
 * A 24-bit read must give interleaved R, G, B for every colour mode, an 8-bit read gives indices
 * plus a palette, and any malformed or cut-short file must fail with an error code and an empty
 * block. The worker thread count is process-wide, so the Lab test sets it back to 0 when it ends.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "KitCodecTestUtil.h"
#include "PsdBuilder.h"
#include "TempDir.h"
#include "platform/base/Parallel.h"
#include "platform/kit/codecs/psd/KitLabToRgb.h"
#include "platform/kit/codecs/psd/KitPsd.h"

namespace {

// Holds everything one KitReadPSD call fills in. count starts at -1 so a read that never writes a
// palette size can be told apart from one that writes 0.
struct ReadResult {
    int error;
    KitPixelBlock block;
    KitRgbQuad palette[kKitPaletteSize];
    int count = -1;
};

// The memory source lives only inside this call. The error is returned in the result rather than
// asserted, so failure cases can use the same helper.
ReadResult Read(const std::vector<std::uint8_t>& bytes, int bits)
{
    ReadResult result{};
    auto source = KitSource::FromMemory(bytes.data(), bytes.size());
    result.error = KitReadPSD(*source, bits, result.block, result.palette, &result.count);
    return result;
}

// Copies exactly ByteCount bytes, so a comparison fails if either the size or the contents differ
// from the expected vector.
std::vector<std::uint8_t> Pixels(const KitPixelBlock& block)
{
    return std::vector<std::uint8_t>(block.pixels.get(), block.pixels.get() + block.ByteCount());
}

}  // namespace

TEST(KitPsd, WrittenFilesReadBackExactly)
{
    // 131 wide: rows longer than one 128-byte run, with noise, flat stretches and gradients;
    // 3 x 200 channel rows, more than the writer codes at one go.
    const int width = 131, height = 200;
    std::vector<std::uint8_t> rgb = GradientRgb(width, height);
    std::mt19937 random(7);
    // Row 0 becomes seeded noise, which gives the run-length coder almost no repeats, and row 1 a
    // flat 200, which is one long run; every later row keeps the gradient.
    for (int x = 0; x < width * 3; ++x)
        rgb[x] = std::uint8_t(random());
    std::fill(rgb.begin() + width * 3, rgb.begin() + width * 6, 200);
    TempDir dir;
    const std::string path = dir.File("out.psd");
    ASSERT_EQ(WriteWith(path, [&](KitDestination& d) { return KitWritePSD(d, rgb.data(), width, height, width * 3, 24); }),
              KIT_OK);

    auto source = OpenOrDie(path);
    KitPsdInfo info;
    // The header alone must report the written size, 24 bits and RGB mode before any pixel is
    // read.
    ASSERT_EQ(KitGetPsdHeader(*source, info), KIT_OK);
    EXPECT_EQ(info.width, width);
    EXPECT_EQ(info.height, height);
    EXPECT_EQ(info.bitsPerPixel, 24);
    EXPECT_EQ(info.colorMode, KIT_PSD_RGB);
    KitPixelBlock block;
    ASSERT_EQ(KitReadPSD(*source, 24, block), KIT_OK);
    EXPECT_EQ(block.width, width);
    EXPECT_EQ(block.bitsPerPixel, 24);
    EXPECT_EQ(Pixels(block), rgb);
}

TEST(KitPsd, VeryWidePicturesUseTheLargeDocumentVariant)
{
    const int width = 30001, height = 2;  // past the plain format's 30000
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    // i / 7 holds each byte for seven places before it changes and wraps every 1792 bytes, so the
    // row mixes short runs with changes along its whole length.
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = std::uint8_t(i / 7);
    TempDir dir;
    const std::string path = dir.File("wide.psd");
    ASSERT_EQ(WriteWith(path, [&](KitDestination& d) { return KitWritePSD(d, rgb.data(), width, height, width * 3, 24); }),
              KIT_OK);
    // Byte 5 is the low byte of the big-endian version field that follows the four signature
    // bytes.
    EXPECT_EQ(ReadFileBytes(path)[5], 2);  // version 2
    auto source = OpenOrDie(path);
    KitPixelBlock block;
    ASSERT_EQ(KitReadPSD(*source, 24, block), KIT_OK);
    EXPECT_EQ(Pixels(block), rgb);
}

TEST(KitPsd, ColourModesReadAs24Bits)
{
    // The table holds 256 reds, then 256 greens, then 256 blues, so entry 5 is read from offsets
    // 5, 261 and 517.
    std::vector<std::uint8_t> table(768, 0);
    table[5] = 10;         // entry 5: red 10
    table[256 + 5] = 20;   //          green 20
    table[512 + 5] = 30;   //          blue 30
    // Each case pairs a built file with the interleaved R, G, B bytes a 24-bit read must give.
    // Bitmap bits 0 1 0 give white, black, white. Lab planes with L at 255 and 0 and both a and b
    // at 128 give white and black.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        std::vector<std::uint8_t> rgb;
    };
    // Grey is copied to all three channels, and 16-bit 0xFFFF and 0x8000 give 255 and 128. Planar
    // RGB with alpha drops the fourth plane, so planes 1 2 | 3 4 | 5 6 become (1, 3, 5) and (2, 4,
    // 6). CMYK is stored inverted and scaled by black: C 255 with K 128 gives 255 × 128 / 255 =
    // 128. In the 16-bit case, pixel 0 has C 0xFFFF, M 0x8000, Y 0, K 0xFFFF, giving (255, 128,
    // 0). Pixel 1 has K 0x8000, giving (0, 128, 128).
    const Case cases[] = {
        {"grey 8", PsdBuilder(2, 1, 1, 8, KIT_PSD_GRAYSCALE).Sections().Raw({7, 250}).bytes, {7, 7, 7, 250, 250, 250}},
        {"grey 16", PsdBuilder(2, 1, 1, 16, KIT_PSD_GRAYSCALE).Sections().Raw({0xFF, 0xFF, 0x80, 0x00}).bytes,
         {255, 255, 255, 128, 128, 128}},
        {"bitmap, 1 is black", PsdBuilder(3, 1, 1, 1, KIT_PSD_BITMAP).Sections().Raw({0b01000000}).bytes,
         {255, 255, 255, 0, 0, 0, 255, 255, 255}},
        {"indexed", PsdBuilder(1, 1, 1, 8, KIT_PSD_INDEXED).Sections(table).Raw({5}).bytes, {10, 20, 30}},
        {"rgb planar with alpha", PsdBuilder(2, 1, 4, 8, KIT_PSD_RGB).Sections().Raw({1, 2, 3, 4, 5, 6, 0, 0}).bytes,
         {1, 3, 5, 2, 4, 6}},
        {"cmyk stored inverted", PsdBuilder(1, 1, 4, 8, KIT_PSD_CMYK).Sections().Raw({255, 0, 255, 128}).bytes,
         {128, 0, 128}},
        {"cmyk 16 with alpha, black applied last",
         PsdBuilder(2, 1, 5, 16, KIT_PSD_CMYK)
             .Sections()
             .Raw({0xFF, 0xFF, 0, 0, 0x80, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0, 0, 0})
             .bytes,
         {255, 128, 0, 0, 128, 128}},
        {"lab white and black", PsdBuilder(2, 1, 3, 8, KIT_PSD_LAB).Sections().Raw({255, 0, 128, 128, 128, 128}).bytes,
         {255, 255, 255, 0, 0, 0}},
        {"duotone as grey", PsdBuilder(1, 1, 1, 8, KIT_PSD_DUOTONE).Sections({1, 2, 3}).Raw({90}).bytes, {90, 90, 90}},
        {"run-length rows", PsdBuilder(4, 2, 1, 8, KIT_PSD_GRAYSCALE).Sections().Rle({{0xFD, 9}, {1, 1, 2, 0xFF, 3}}).bytes,
         {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3, 3}},
    };
    // In the run-length rows, 0xFD is -3 and repeats the next byte 1 + 3 = 4 times. A count of 1
    // copies the next 2 bytes literally, and 0xFF repeats 3 twice, so the second row reads 1, 2,
    // 3, 3.
    for (const Case& c : cases) {
        ReadResult result = Read(c.file, 24);
        ASSERT_EQ(result.error, KIT_OK) << c.what;
        EXPECT_EQ(Pixels(result.block), c.rgb) << c.what;
    }
}

TEST(KitPsd, LabSamplesOfEitherDepthConvertAlikeOnAnyThreadCount)
{
    // 16-bit samples spread over their whole range, each rounded to 8 bits before conversion.
    const int width = 97, height = 61;
    const std::size_t pixels = std::size_t(width) * height;
    std::mt19937 random(11);
    std::vector<std::uint8_t> planes16(pixels * 3 * 2), lab8(pixels * 3);
    for (std::size_t i = 0; i < pixels * 3; ++i) {
        // i runs plane by plane through all pixels. The same random value therefore fills the
        // 16-bit plane sample and, rounded, the matching channel of that pixel in the interleaved
        // 8-bit copy.
        const unsigned value = unsigned(random() & 0xFFFF);
        planes16[2 * i] = std::uint8_t(value >> 8);
        planes16[2 * i + 1] = std::uint8_t(value);
        const std::size_t plane = i / pixels, pixel = i % pixels;
        // Rounds to nearest: 0x8000 gives (32768 × 255 + 32767) / 65535 = 128, and 0xFFFF gives
        // 255.
        lab8[3 * pixel + plane] = std::uint8_t((value * 255u + 32767u) / 65535u);
    }
    std::vector<std::uint8_t> planes8(pixels * 3);
    // Turns the interleaved samples back into planes, so the 8-bit file holds exactly the rounded
    // values the expected image is converted from.
    for (std::size_t i = 0; i < pixels * 3; ++i)
        planes8[i] = lab8[3 * (i % pixels) + i / pixels];
    std::vector<std::uint8_t> expected(pixels * 3);
    // The expected RGB comes straight from the shared Lab table. Both file depths must therefore
    // decode to the bytes of converting the rounded samples directly.
    KitLabToRgb::Shared().Convert(lab8.data(), expected.data(), pixels);

    const auto file8 = PsdBuilder(width, height, 3, 8, KIT_PSD_LAB).Sections().Raw(planes8).bytes;
    const auto file16 = PsdBuilder(width, height, 3, 16, KIT_PSD_LAB).Sections().Raw(planes16).bytes;
    // One thread and five threads must give identical output, so splitting the rows among workers
    // may not change any pixel.
    for (const int threads : {1, 5}) {
        SetWorkerThreadCount(threads);
        for (const auto* file : {&file8, &file16}) {
            ReadResult result = Read(*file, 24);
            ASSERT_EQ(result.error, KIT_OK) << threads;
            EXPECT_EQ(Pixels(result.block), expected) << threads << (file == &file8 ? " 8-bit" : " 16-bit");
        }
    }
    // Set back to 0 rather than left at 5, since the count is shared with every later test.
    SetWorkerThreadCount(0);
}

TEST(KitPsd, EightBitReadsGiveIndicesAndPalette)
{
    std::vector<std::uint8_t> table(768, 0);
    table[3] = 200;
    // At 8 bits an indexed file returns its stored indices unchanged, along with all 256 table
    // entries, even though only entry 3 is filled.
    ReadResult indexed = Read(PsdBuilder(2, 1, 1, 8, KIT_PSD_INDEXED).Sections(table).Raw({3, 0}).bytes, 8);
    ASSERT_EQ(indexed.error, KIT_OK);
    EXPECT_EQ(Pixels(indexed.block), (std::vector<std::uint8_t>{3, 0}));
    EXPECT_EQ(indexed.count, 256);
    EXPECT_EQ(indexed.palette[3].red, 200);

    // Grey at 8 bits keeps its values as indices, with a palette in which entry n is grey n.
    ReadResult grey = Read(PsdBuilder(2, 1, 1, 8, KIT_PSD_GRAYSCALE).Sections().Raw({40, 41}).bytes, 8);
    ASSERT_EQ(grey.error, KIT_OK);
    EXPECT_EQ(Pixels(grey.block), (std::vector<std::uint8_t>{40, 41}));
    EXPECT_EQ(grey.palette[40].green, 40);

    // Three colours fit a palette exactly.
    ReadResult colour = Read(PsdBuilder(3, 1, 3, 8, KIT_PSD_RGB).Sections().Raw({9, 0, 9, 8, 0, 8, 7, 0, 7}).bytes, 8);
    // The planes are R 9 0 9, G 8 0 8 and B 7 0 7. That gives pixels (9, 8, 7), black and (9, 8,
    // 7) again: two distinct colours, so count is 2 and the first and last pixels share an index.
    ASSERT_EQ(colour.error, KIT_OK);
    ASSERT_EQ(colour.count, 2);
    const auto indices = Pixels(colour.block);
    EXPECT_EQ(indices[0], indices[2]);
    EXPECT_EQ(colour.palette[indices[1]].red, 0);
    EXPECT_EQ(colour.palette[indices[1]].green, 0);
    EXPECT_EQ(colour.palette[indices[0]].blue, 7);

    KitRgbQuad palette[kKitPaletteSize];
    int count = 0;
    auto source = KitSource::FromMemory(nullptr, 0);
    const auto file = PsdBuilder(2, 1, 1, 8, KIT_PSD_INDEXED).Sections(table).Raw({3, 0}).bytes;
    source = KitSource::FromMemory(file.data(), file.size());
    // KitGetPsdPalette reads the table without decoding pixels and must give the same 256 entries
    // as the full read.
    ASSERT_EQ(KitGetPsdPalette(*source, palette, &count), KIT_OK);
    EXPECT_EQ(count, 256);
    EXPECT_EQ(palette[3].red, 200);
}

TEST(KitPsd, HostileFilesGiveErrorCodes)
{
    // Claims 65535 × 8192 RGB and marks the data run-length coded, then ends, so the reader must
    // fail on the missing data with a read error.
    std::vector<std::uint8_t> huge = PsdBuilder(65535, 8192, 3, 8, KIT_PSD_RGB).Sections().bytes;
    huge.insert(huge.end(), {0, 1});  // run-length coded, then nothing
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        int error;
    };
    // A six-byte file fails on its short header with a read error, while a full file with the same
    // wrong signature is corrupt. The zip case overwrites the low byte of the compression field
    // just before the single pixel byte. The section case appends a length far past the end.
    const Case cases[] = {
        {"not a psd", {'8', 'B', 'P', 'X', 0, 1}, KIT_ERR_READ},
        {"bad signature", [] { auto b = PsdBuilder(1, 1, 1, 8, 1).Sections().Raw({0}).bytes; b[3] = 'X'; return b; }(),
         KIT_ERR_CORRUPT},
        {"no channels", PsdBuilder(1, 1, 0, 8, KIT_PSD_GRAYSCALE).Sections().Raw({0}).bytes, KIT_ERR_CORRUPT},
        {"zero width", PsdBuilder(0, 1, 1, 8, KIT_PSD_GRAYSCALE).Sections().Raw({0}).bytes, KIT_ERR_CORRUPT},
        {"too wide", PsdBuilder(70000, 1, 1, 8, KIT_PSD_GRAYSCALE).Sections().Raw({0}).bytes, KIT_ERR_TOO_LARGE},
        {"float channels", PsdBuilder(1, 1, 1, 32, KIT_PSD_GRAYSCALE).Sections().Raw({0, 0, 0, 0}).bytes,
         KIT_ERR_UNSUPPORTED},
        {"zip composite", [] { auto b = PsdBuilder(1, 1, 1, 8, 1).Sections().Raw({0}).bytes; b[b.size() - 2] = 2; return b; }(),
         KIT_ERR_UNSUPPORTED},
        {"rgb with one channel", PsdBuilder(1, 1, 1, 8, KIT_PSD_RGB).Sections().Raw({0}).bytes, KIT_ERR_CORRUPT},
        {"indexed without table", PsdBuilder(1, 1, 1, 8, KIT_PSD_INDEXED).Sections({1, 2}).Raw({0}).bytes,
         KIT_ERR_CORRUPT},
        {"section past the end", [] { auto b = PsdBuilder(1, 1, 1, 8, 1).bytes; b.insert(b.end(), {0x7F, 0, 0, 0}); return b; }(),
         KIT_ERR_READ},
        {"run past the row", PsdBuilder(2, 1, 1, 8, KIT_PSD_GRAYSCALE).Sections().Rle({{0xFE, 7}}).bytes, KIT_ERR_CORRUPT},
        {"literal past the row", PsdBuilder(2, 1, 1, 8, KIT_PSD_GRAYSCALE).Sections().Rle({{2, 1, 2, 3}}).bytes,
         KIT_ERR_CORRUPT},
        {"short row", PsdBuilder(3, 1, 1, 8, KIT_PSD_GRAYSCALE).Sections().Rle({{0, 1}}).bytes, KIT_ERR_CORRUPT},
        {"huge picture, no data", huge, KIT_ERR_READ},
    };
    // Every failure must show the same code in the return value and in KitGetLastError, and must
    // leave no pixels behind.
    for (const Case& c : cases) {
        ReadResult result = Read(c.file, 24);
        EXPECT_EQ(result.error, c.error) << c.what;
        EXPECT_EQ(KitGetLastError(), c.error) << c.what;
        EXPECT_TRUE(result.block.Empty()) << c.what;
    }
}

TEST(KitPsd, EveryTruncationFailsCleanly)
{
    // 3 × 2 RGB in six run-length rows, one per channel per picture row: 0xFE repeats a byte three
    // times, and 2 copies three literal bytes.
    const auto file = PsdBuilder(3, 2, 3, 8, KIT_PSD_RGB).Sections().Rle({{0xFE, 1}, {2, 1, 2, 3}, {0xFE, 2}, {0xFE, 3},
                                                                           {0xFE, 4}, {0xFE, 5}}).bytes;
    // The whole file must read, so any failure below comes only from the missing tail.
    ASSERT_EQ(Read(file, 24).error, KIT_OK);
    // Every prefix, from empty up to one byte short, must fail and leave the block empty.
    for (std::size_t size = 0; size < file.size(); ++size) {
        const std::vector<std::uint8_t> prefix(file.begin(), file.begin() + std::ptrdiff_t(size));
        const ReadResult result = Read(prefix, 24);
        EXPECT_NE(result.error, KIT_OK) << size;
        EXPECT_TRUE(result.block.Empty()) << size;
    }
}

TEST(KitPsd, WriterRejectsWhatItCannotWrite)
{
    TempDir dir;
    const std::uint8_t pixel[3] = {};
    // The writer refuses a depth of 8 bits a pixel, and also a null pixel pointer even when the
    // dimensions are valid.
    EXPECT_EQ(WriteWith(dir.File("a.psd"), [&](KitDestination& d) { return KitWritePSD(d, pixel, 1, 1, 3, 8); }),
              KIT_ERR_BAD_PARAM);
    EXPECT_EQ(WriteWith(dir.File("b.psd"), [&](KitDestination& d) { return KitWritePSD(d, nullptr, 1, 1, 3, 24); }),
              KIT_ERR_BAD_PARAM);
}
