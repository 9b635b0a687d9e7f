/*
 * Checks the TGA reader and writer. TrueColourFile builds small files byte by byte for each depth,
 * coding and row order from one 3 × 2 picture, and Stored packs one pixel the way the format lays
 * it out. ReadBytes decodes from memory at a requested depth, with an optional palette. Hostile
 * headers and every cut-short file must fail with an empty block, and files from KitWriteTGA must
 * read back to the exact source bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "KitCodecTestUtil.h"
#include "TempDir.h"
#include "platform/kit/codecs/tga/KitTga.h"

namespace {

// A 3 x 2 picture: top row red, green, blue; bottom row white, black, grey.
const std::vector<std::uint8_t> kRgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128};

enum class Layout { Uncompressed, RunLength };

// topFirst sets the descriptor's 0x20 bit, which puts the top row first in the file.
struct TgaCase {
    const char* name;
    int depth;  // 16, 24 or 32 bits a pixel
    Layout layout;
    bool topFirst;
};

// One stored value (B, G, R, [A] or 1-5-5-5) of an R, G, B pixel.
std::vector<std::uint8_t> Stored(const std::uint8_t* rgb, int depth)
{
    // 16-bit pixels keep the top five bits of each channel in 1-5-5-5 order with the high bit set,
    // stored low byte first. 24 and 32 bits store blue, green, red, with an alpha of 0x80 added
    // for 32.
    if (depth == 16) {
        const unsigned v = unsigned(rgb[0] >> 3) << 10 | unsigned(rgb[1] >> 3) << 5 | unsigned(rgb[2] >> 3) | 0x8000;
        return {std::uint8_t(v), std::uint8_t(v >> 8)};
    }
    std::vector<std::uint8_t> out = {rgb[2], rgb[1], rgb[0]};
    if (depth == 32)
        out.push_back(0x80);
    return out;
}

// The file byte by byte: header, then the rows in the order the origin bit says. Run-length
// files code the first stored row as one raw packet of two and a repeat of the last pixel
// running on into the next row, which is legal and what some writers do.
std::vector<std::uint8_t> TrueColourFile(const TgaCase& c, const std::vector<std::uint8_t>& rgb)
{
    // The 18-byte header: type 10 for run-length and 2 for uncompressed true colour, and no colour
    // map. Width 3 and height 2 are stored low byte first, followed by the depth and a descriptor
    // that declares 8 alpha bits for 32-bit files.
    std::vector<std::uint8_t> f = {0, 0, std::uint8_t(c.layout == Layout::RunLength ? 10 : 2), 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 3, 0, 2, 0, std::uint8_t(c.depth),
                                   std::uint8_t((c.topFirst ? 0x20 : 0) | (c.depth == 32 ? 8 : 0))};
    std::vector<std::vector<std::uint8_t>> pixels;
    for (int i = 0; i < 2; ++i) {
        // Bottom-up files store picture row 1 first.
        const int y = c.topFirst ? i : 1 - i;
        for (int x = 0; x < 3; ++x)
            pixels.push_back(Stored(&rgb[(y * 3 + x) * 3], c.depth));
    }
    if (c.layout == Layout::Uncompressed) {
        for (const auto& p : pixels)
            f.insert(f.end(), p.begin(), p.end());
        return f;
    }
    f.push_back(0x01);  // raw packet of two
    for (int i = 0; i < 2; ++i)
        f.insert(f.end(), pixels[i].begin(), pixels[i].end());
    for (std::size_t i = 2; i < pixels.size(); ++i) {
        f.push_back(0x80);  // each remaining pixel as a repeat packet of one
        f.insert(f.end(), pixels[i].begin(), pixels[i].end());
    }
    return f;
}

// Expected bytes of a 16-bit read: the top five bits, with the top three copied into the low bits,
// so 255 stays 255 and 128 becomes 132.
std::vector<std::uint8_t> Quantised16(const std::vector<std::uint8_t>& rgb)
{
    std::vector<std::uint8_t> out(rgb);
    for (std::uint8_t& v : out)
        v = std::uint8_t((v >> 3) << 3 | (v >> 5));
    return out;
}

// The palette is optional, and error is written whether or not the read succeeds.
KitPixelBlock ReadBytes(const std::vector<std::uint8_t>& bytes, int bits, int& error, KitPalette* palette = nullptr)
{
    auto source = KitSource::FromMemory(bytes.data(), bytes.size());
    KitPixelBlock block;
    error = KitReadTGA(*source, bits, block, palette);
    return block;
}

}  // namespace

TEST(KitTga, TrueColourFilesOfEachDepthLayoutAndOriginReadTheRightWayUp)
{
    const TgaCase cases[] = {
        {"24 bottom-up", 24, Layout::Uncompressed, false}, {"24 top-down", 24, Layout::Uncompressed, true},
        {"24 rle bottom-up", 24, Layout::RunLength, false}, {"24 rle top-down", 24, Layout::RunLength, true},
        {"32 bottom-up", 32, Layout::Uncompressed, false}, {"32 rle top-down", 32, Layout::RunLength, true},
        {"16 bottom-up", 16, Layout::Uncompressed, false}, {"16 rle top-down", 16, Layout::RunLength, true},
    };
    for (const TgaCase& c : cases) {
        int error = 0;
        const KitPixelBlock block = ReadBytes(TrueColourFile(c, kRgb), 24, error);
        ASSERT_EQ(error, KIT_OK) << c.name;
        ASSERT_EQ(block.width, 3) << c.name;
        ASSERT_EQ(block.height, 2) << c.name;
        // 16-bit files carry only five bits a channel, so they are compared with the widened
        // values.
        const std::vector<std::uint8_t> expected = c.depth == 16 ? Quantised16(kRgb) : kRgb;
        EXPECT_EQ(std::vector<std::uint8_t>(block.pixels.get(), block.pixels.get() + kRgb.size()), expected) << c.name;
    }
}

TEST(KitTga, MappedAndGreyFilesReadAsIndicesOrColours)
{
    // 2 x 2 colour-mapped, first map entry 4, map of three 24-bit colours, top row first.
    std::vector<std::uint8_t> mapped = {0, 1, 1, 4, 0, 3, 0, 24, 0, 0, 0, 0, 2, 0, 2, 0, 8, 0x20,
                                        0, 0, 255, 0, 255, 0, 255, 0, 0,  // red, green, blue
                                        4, 5, 6, 4};
    KitPalette palette;
    int error = 0;
    // Stored indices 4, 5, 6, 4 start at map entry 4, so an 8-bit read gives 0, 1, 2, 0. Map
    // entries are stored blue, green, red, which makes the third one blue.
    KitPixelBlock block = ReadBytes(mapped, 8, error, &palette);
    ASSERT_EQ(error, KIT_OK);
    EXPECT_EQ(palette.count, 3);
    EXPECT_EQ(palette.entries[2].blue, 255);
    EXPECT_EQ(std::vector<std::uint8_t>(block.pixels.get(), block.pixels.get() + 4), (std::vector<std::uint8_t>{0, 1, 2, 0}));
    // The same file read at 24 bits looks up each index, giving red then green in the top row.
    block = ReadBytes(mapped, 24, error);
    ASSERT_EQ(error, KIT_OK);
    EXPECT_EQ(std::vector<std::uint8_t>(block.pixels.get(), block.pixels.get() + 6), (std::vector<std::uint8_t>{255, 0, 0, 0, 255, 0}));

    // 2 x 1 grey, right-to-left.
    const std::vector<std::uint8_t> grey = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 8, 0x10, 10, 200};
    // Descriptor 0x10 stores the row right to left, so 10, 200 reads as 200, 10; a grey read
    // reports a 256-entry palette.
    block = ReadBytes(grey, 8, error, &palette);
    ASSERT_EQ(error, KIT_OK);
    EXPECT_EQ(palette.count, 256);
    EXPECT_EQ(std::vector<std::uint8_t>(block.pixels.get(), block.pixels.get() + 2), (std::vector<std::uint8_t>{200, 10}));
}

TEST(KitTga, HostileAndTruncatedFilesAreRefusedBeforeAllocating)
{
    const TgaCase plain{"24", 24, Layout::Uncompressed, false};
    const TgaCase packed{"24 rle", 24, Layout::RunLength, false};
    const std::vector<std::uint8_t> whole = TrueColourFile(plain, kRgb);
    const std::vector<std::uint8_t> wholeRle = TrueColourFile(packed, kRgb);
    struct Hostile {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Hostile> cases = {
        {"65535 x 65535 run-length in 64 bytes", {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 24, 0}},
        {"20000 x 20000 uncompressed in 64 bytes", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0x4E, 0x20, 0x4E, 24, 0}},
        {"zero width", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 24, 0}},
        {"unknown type", {0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0}},
        {"mapped without a map", {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0}},
        {"map longer than the file", {0, 1, 1, 0, 0, 0xFF, 0xFF, 24, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0}},
        {"header cut short", {0, 0, 2, 0, 0}},
    };
    // The two huge headers are followed by only 46 bytes of data, 0xFF and 0 respectively.
    cases[0].bytes.resize(64, 0xFF);
    cases[1].bytes.resize(64, 0x00);
    // Uncompressed files are cut at every third length from the bare 18-byte header on, and
    // run-length files at every length.
    for (std::size_t length = 18; length < whole.size(); length += 3)
        cases.push_back({"uncompressed cut short", std::vector<std::uint8_t>(whole.begin(), whole.begin() + length)});
    for (std::size_t length = 18; length < wholeRle.size(); ++length)
        cases.push_back({"run-length cut short", std::vector<std::uint8_t>(wholeRle.begin(), wholeRle.begin() + length)});
    // Each one must fail and leave the block empty.
    for (const Hostile& c : cases) {
        int error = 0;
        const KitPixelBlock block = ReadBytes(c.bytes, 24, error);
        EXPECT_NE(error, KIT_OK) << c.name << " " << c.bytes.size();
        EXPECT_TRUE(block.Empty()) << c.name;
    }
}

TEST(KitTga, WrittenFilesReadBackWithEitherOriginAndCoding)
{
    TempDir dir;
    // Rows longer than one run-length packet; a file larger than the reader's window of it.
    for (const auto& [width, height] : {std::pair{130, 5}, {701, 613}}) {
        const auto rgb = GradientRgb(width, height);
        for (const bool runLength : {false, true})
            for (const bool topFirst : {false, true}) {
                KitTgaWriteOptions options;
                options.runLength = runLength;
                options.topFirst = topFirst;
                const std::string path = dir.File("w.tga");
                // All four mixes of coding and row order write to the same path, which is
                // overwritten each time.
                ASSERT_EQ(WriteWith(path, [&](KitDestination& d) { return KitWriteTGA(d, rgb.data(), width, height, options); }), KIT_OK);
                const auto bytes = ReadFileBytes(path);
                ASSERT_GE(bytes.size(), 18u);
                // Byte 2 holds the image type and bit 0x20 of byte 17 the row order, so the header
                // must match the options before the pixels are compared.
                EXPECT_EQ(bytes[2], runLength ? 10 : 2);
                EXPECT_EQ(bytes[17] & 0x20, topFirst ? 0x20 : 0);
                int error = 0;
                const KitPixelBlock block = ReadBytes(bytes, 24, error);
                ASSERT_EQ(error, KIT_OK);
                ASSERT_EQ(block.ByteCount(), rgb.size());
                EXPECT_EQ(std::memcmp(block.pixels.get(), rgb.data(), rgb.size()), 0) << width << runLength << topFirst;
            }
    }
}
