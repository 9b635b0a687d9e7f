/*
 * Round-trips pictures through KitWritePNG and KitReadPNG using temporary files or in-memory
 * sources. A palette file reads as indices or as expanded colour, and its resolution is kept. A
 * 1-bit grey file reads back packed with a black-and-white palette. A colour file refuses to read
 * as indices, and junk fails. Chunks claiming more bytes than exist, and every truncation, fail
 * and leave the block empty. Multi-megabyte text chunks do not stop the picture reading.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "KitCodecTestUtil.h"
#include "TempDir.h"
#include "platform/kit/codecs/png/KitPng.h"

namespace {

KitPalette ThreeColours()
{
    KitPalette palette;
    palette.count = 3;
    // The first field of KitRgbQuad is blue, so {0, 0, 255, 0} is red.
    palette.entries[0] = {0, 0, 255, 0};    // red
    palette.entries[1] = {0, 255, 0, 0};    // green
    palette.entries[2] = {255, 0, 0, 0};    // blue
    return palette;
}

}  // namespace

TEST(KitPng, PaletteFileReadsAsIndicesOrColoursWithItsResolution)
{
    TempDir dir;
    const std::vector<std::uint8_t> indices = {0, 1, 2, 2, 1, 0};  // 3 x 2
    const KitPalette palette = ThreeColours();
    const KitResolution resolution{3780, 1890, 1};
    KitPngWriteOptions options;
    options.bitsPerPixel = 8;
    options.palette = &palette;
    options.resolution = &resolution;
    ASSERT_EQ(WriteWith(dir.File("p.png"), [&](KitDestination& d) { return KitWritePNG(d, indices.data(), 3, 2, options); }),
              KIT_OK);

    auto source = OpenOrDie(dir.File("p.png"));
    KitImageInfo info;
    ASSERT_EQ(KitGetPngInfo(*source, info), KIT_OK);
    EXPECT_EQ(info.pngColorType, 3);
    EXPECT_EQ(info.bitsPerPixel, 8);
    EXPECT_EQ(info.resolution.x, 3780);
    EXPECT_EQ(info.resolution.y, 1890);
    EXPECT_EQ(info.resolution.unit, 1);

    // The info call has already read from the source; each read must start from the first byte, so
    // the source is rewound here and before the 24-bit read.
    source->Rewind();
    KitPixelBlock block;
    KitPalette read;
    ASSERT_EQ(KitReadPNG(*source, 8, block, &read), KIT_OK);
    EXPECT_EQ(std::vector<std::uint8_t>(block.pixels.get(), block.pixels.get() + 6), indices);
    ASSERT_EQ(read.count, 3);
    EXPECT_EQ(read.entries[2].blue, 255);

    source->Rewind();
    ASSERT_EQ(KitReadPNG(*source, 24, block), KIT_OK);
    // Read at 24 bits, the first row's indices 0, 1, 2 expand through the palette to red, green,
    // blue, in RGB byte order.
    const std::uint8_t expected[] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    EXPECT_EQ(std::memcmp(block.pixels.get(), expected, 9), 0);
}

TEST(KitPng, OneBitGreyRoundTripsPacked)
{
    TempDir dir;
    // At 1 bit a pixel, four pixels fill only the high nibble of each row's byte; the low bits are
    // padding, hence the 0xF0 mask when checking.
    const std::vector<std::uint8_t> rows = {0b10110000, 0b01000000};  // 4 x 2
    KitPngWriteOptions options;
    options.bitsPerPixel = 1;
    ASSERT_EQ(WriteWith(dir.File("b.png"), [&](KitDestination& d) { return KitWritePNG(d, rows.data(), 4, 2, options); }),
              KIT_OK);
    auto source = OpenOrDie(dir.File("b.png"));
    KitPixelBlock block;
    KitPalette palette;
    ASSERT_EQ(KitReadPNG(*source, 1, block, &palette), KIT_OK);
    EXPECT_EQ(block.pixels[0] & 0xF0, 0b10110000);
    EXPECT_EQ(block.pixels[1] & 0xF0, 0b01000000);
    // A 1-bit grey file comes back with a two-entry palette, black at 0 and white at 1.
    ASSERT_EQ(palette.count, 2);
    EXPECT_EQ(palette.entries[0].red, 0);
    EXPECT_EQ(palette.entries[1].red, 255);
}

TEST(KitPng, ColourFileCannotBeReadAsIndicesAndJunkIsAnError)
{
    TempDir dir;
    const auto rgb = GradientRgb(4, 4);
    ASSERT_EQ(WriteWith(dir.File("c.png"), [&](KitDestination& d) { return KitWritePNG(d, rgb.data(), 4, 4, 12, 24); }),
              KIT_OK);
    KitPixelBlock block;
    // 24-bit colour has no palette to give indices, so asking for 8 bits is refused as
    // unsupported, with nothing left in the block.
    EXPECT_EQ(KitReadPNG(*OpenOrDie(dir.File("c.png")), 8, block), KIT_ERR_UNSUPPORTED);
    EXPECT_TRUE(block.Empty());
    // The eight signature bytes and then only two more: too short to hold an IHDR.
    WriteFileBytes(dir.File("j.png"), {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0});
    EXPECT_NE(KitReadPNG(*OpenOrDie(dir.File("j.png")), 24, block), KIT_OK);
}

namespace {

// Writes big-endian, the byte order of PNG chunk lengths.
void PutBe32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(v >> shift));
}

// The signature and IHDR of a valid file, then a chunk that claims length bytes.
std::vector<std::uint8_t> WithClaimedChunk(const std::vector<std::uint8_t>& valid, const char* type, std::uint32_t length)
{
    // Keeps 33 bytes: the 8-byte signature plus IHDR, which is 4 length, 4 type, 13 data and 4 CRC
    // bytes.
    std::vector<std::uint8_t> out(valid.begin(), valid.begin() + 33);
    PutBe32(out, length);
    out.insert(out.end(), type, type + 4);
    // Only 13 data bytes follow, with no CRC, so the file is 33+4+4+13 = 54 bytes whatever length
    // is claimed.
    out.insert(out.end(), {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'x', 'x', 'x', 'x', 'x'});
    return out;
}

}  // namespace

TEST(KitPng, ChunksClaimingMoreThanTheFileHoldsAndTruncationsAreRefused)
{
    TempDir dir;
    const auto rgb = GradientRgb(8, 6);
    ASSERT_EQ(WriteWith(dir.File("ok.png"), [&](KitDestination& d) { return KitWritePNG(d, rgb.data(), 8, 6, 0, 24); }),
              KIT_OK);
    const std::vector<std::uint8_t> valid = ReadFileBytes(dir.File("ok.png"));
    struct Hostile {
        std::string name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Hostile> cases = {
        {"tEXt of 0x7FFFFFF0 bytes", WithClaimedChunk(valid, "tEXt", 0x7FFFFFF0)},
        {"zTXt of 0x7FFFFFF0 bytes", WithClaimedChunk(valid, "zTXt", 0x7FFFFFF0)},
        {"iCCP of 0x7FFFFFF0 bytes", WithClaimedChunk(valid, "iCCP", 0x7FFFFFF0)},
        {"IDAT of 1 MB", WithClaimedChunk(valid, "IDAT", 1u << 20)},
        {"length over 2^31", WithClaimedChunk(valid, "tEXt", 0x80000010)},
    };
    EXPECT_EQ(cases[0].bytes.size(), 54u);
    // Adds every prefix from the bare signature (8 bytes) to one byte short of the whole file.
    for (std::size_t length = 8; length < valid.size(); ++length)
        cases.push_back({"cut at " + std::to_string(length), std::vector<std::uint8_t>(valid.begin(), valid.begin() + length)});
    for (const Hostile& c : cases) {
        auto source = KitSource::FromMemory(c.bytes.data(), c.bytes.size());
        KitPixelBlock block;
        EXPECT_NE(KitReadPNG(*source, 24, block), KIT_OK) << c.name;
        EXPECT_TRUE(block.Empty()) << c.name;
    }
}

TEST(KitPng, LargeTextChunksAreSkippedAndThePictureStillReads)
{
    TempDir dir;
    const auto rgb = GradientRgb(8, 6);
    // The text list is shared state: it is cleared before adding, so no earlier text is written,
    // and cleared after writing, so later writes do not carry these chunks.
    KitClearPngText();
    // Two chunks of 3 MiB each, one stored plain and one zlib-compressed.
    KitAddPngText(std::string(3u << 20, 'a'), "Comment", KIT_PNG_TEXT_NONE);
    KitAddPngText(std::string(3u << 20, 'b'), "Comment", KIT_PNG_TEXT_ZLIB);
    ASSERT_EQ(WriteWith(dir.File("text.png"), [&](KitDestination& d) { return KitWritePNG(d, rgb.data(), 8, 6, 0, 24); }),
              KIT_OK);
    KitClearPngText();
    KitPixelBlock block;
    ASSERT_EQ(KitReadPNG(*OpenOrDie(dir.File("text.png")), 24, block), KIT_OK);
    EXPECT_EQ(std::memcmp(block.pixels.get(), rgb.data(), rgb.size()), 0);
}
