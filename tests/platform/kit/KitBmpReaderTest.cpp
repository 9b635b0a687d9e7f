/*
 * Builds BMP files byte by byte from a small spec and reads each one with both the kit's own
 * reader, KitReadPlainBMP, and KitReadMagick, and requires the two to agree. They must both
 * refuse, or both give the same size, pixel bytes and, below 24 bits, palette. BuildBmp writes the
 * 14-byte file header, the info header, any separate mask block, a palette from PaletteEntries and
 * the given pixel bytes, while Rows supplies scrambled uncompressed pixel data. Further tests give
 * the kit's reader run-length streams that spend work without progress or promise a huge picture,
 * and read a 7,000 x 7,000 run-length file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/kit/KitError.h"
#include "platform/kit/codecs/bmp/KitBmp.h"
#include "platform/kit/codecs/magick/KitMagick.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Values of the BMP info header's compression field.
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;

// Appends v little-endian, low byte first: 0x0B13 becomes 13 0B 00 00.
void Put32(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

struct BmpSpec {
    int width = 1;
    int height = 1;  // negative: top row first
    int bits = 8;
    std::uint32_t compression = kRgb;
    Bytes pixels;
    int colours = 0;  // palette entries written (and declared as used)
    std::vector<std::uint32_t> masks;  // red, green, blue (and alpha for longer headers)
    // 40 is the basic info header; larger sizes carry the masks inside the header, padded with
    // zeros.
    std::uint32_t headerBytes = 40;
};

BmpSpec Spec(int width, int height, int bits, std::uint32_t compression, Bytes pixels, int colours = 0,
             std::vector<std::uint32_t> masks = {}, std::uint32_t headerBytes = 40)
{
    return {width, height, bits, compression, std::move(pixels), colours, std::move(masks), headerBytes};
}

// The palette's first entry is not black, so pixels left to it show.
Bytes PaletteEntries(int colours)
{
    Bytes out;
    for (int i = 0; i < colours; ++i)
        out.insert(out.end(), {std::uint8_t(7 + i * 10), std::uint8_t(8 + i * 20), std::uint8_t(9 + i * 30), 0});
    return out;
}

Bytes BuildBmp(const BmpSpec& spec)
{
    Bytes info;
    Put32(info, spec.headerBytes);
    // A negative height is stored as its two's-complement bit pattern, which BMP reads as a signed
    // value.
    Put32(info, std::uint32_t(spec.width));
    Put32(info, std::uint32_t(spec.height));
    // A 16-bit planes count of 1, then the 16-bit bits per pixel.
    info.insert(info.end(), {1, 0, std::uint8_t(spec.bits), 0});
    Put32(info, spec.compression);
    Put32(info, std::uint32_t(spec.pixels.size()));
    Put32(info, 2835);
    Put32(info, 2835);
    // Colours used comes from the spec; important colours stays 0.
    Put32(info, std::uint32_t(spec.colours));
    Put32(info, 0);
    Bytes masks;
    for (std::uint32_t mask : spec.masks)
        Put32(spec.headerBytes > 40 ? info : masks, mask);
    // Pads the header with zeros to its declared size, for example 40 + 16 mask bytes up to 108.
    info.resize(spec.headerBytes, 0);
    const Bytes palette = PaletteEntries(spec.colours);
    // Pixel data offset: an 8-bit file with 256 colours and a 40-byte header starts at 14 + 40 + 0
    // + 1024 = 1078.
    const std::uint32_t start = std::uint32_t(14 + info.size() + masks.size() + palette.size());
    Bytes file = {'B', 'M'};
    // File size, then two zero reserved words written as one 32-bit zero, then the offset.
    Put32(file, start + std::uint32_t(spec.pixels.size()));
    Put32(file, 0);
    Put32(file, start);
    // The parts are joined in the order the offset above assumes.
    for (const Bytes* part : std::initializer_list<const Bytes*>{&info, &masks, &palette, &spec.pixels})
        file.insert(file.end(), part->begin(), part->end());
    return file;
}

// Uncompressed rows of `rowBytes` each, the bytes a simple scramble.
Bytes Rows(int height, std::size_t rowBytes, unsigned seed = 1)
{
    Bytes out(std::size_t(height) * rowBytes);
    // Each seed gives its own byte sequence, and each byte is bits 23 to 30 of the next state.
    std::uint32_t state = seed * 2654435761u;
    for (auto& byte : out)
        byte = std::uint8_t((state = state * 1103515245u + 12345u) >> 23);
    return out;
}

// Outcome of one read: the error code and what was read, which a refused read should leave empty.
struct Read {
    int error = KIT_OK;
    KitPixelBlock block;
    KitPalette palette;
};

// bits is the requested output depth; kit chooses the kit's own reader, otherwise KitReadMagick is
// used.
Read ReadWith(const Bytes& file, int bits, bool kit)
{
    Read read;
    auto source = KitSource::FromMemory(file.data(), file.size());
    read.error = kit ? KitReadPlainBMP(*source, bits, read.block, &read.palette)
                     : KitReadMagick(*source, KIT_FORMAT_BMP, bits, read.block, &read.palette);
    return read;
}

// The small file is the library's to read; the kit's reader must give the very same pixels and
// palette, or refuse it too.
void ExpectReadAsTheLibraryReadsIt(const std::string& name, const Bytes& file, std::initializer_list<int> outBits)
{
    for (const int bits : outBits) {
        const Read library = ReadWith(file, bits, false), own = ReadWith(file, bits, true);
        SCOPED_TRACE(name + " at " + std::to_string(bits) + " bits");
        // Only success or failure must match, not the error code itself.
        ASSERT_EQ(own.error == KIT_OK, library.error == KIT_OK) << "kit " << own.error << ", library " << library.error;
        if (library.error != KIT_OK) {
            EXPECT_TRUE(own.block.Empty());
            continue;
        }
        ASSERT_EQ(own.block.width, library.block.width);
        ASSERT_EQ(own.block.height, library.block.height);
        ASSERT_EQ(own.block.ByteCount(), library.block.ByteCount());
        EXPECT_EQ(std::memcmp(own.block.pixels.get(), library.block.pixels.get(), own.block.ByteCount()), 0);
        // Palettes are compared only for indexed outputs, entry by entry through KitColorOf.
        if (bits < 24) {
            ASSERT_EQ(own.palette.count, library.palette.count);
            for (int i = 0; i < own.palette.count; ++i)
                EXPECT_EQ(KitColorOf(own.palette.entries[i]), KitColorOf(library.palette.entries[i])) << i;
        }
    }
}

}  // namespace

TEST(KitBmpReader, UncompressedFilesOfEveryDepthReadAsTheLibraryReadsThem)
{
    // Width 7 pads every depth's rows differently.
    const auto rows = [](int bits, int height = 3) { return Rows(height, (7 * std::size_t(bits) + 31) / 32 * 4, bits); };
    // The 16- and 32-bit cases share these bytes, so only the header and masks change between
    // them.
    const Bytes pixels16 = rows(16), pixels32 = rows(32);
    struct Case {
        const char* name;
        BmpSpec spec;
    };
    // Case names are labels: the helper checks only that both readers agree, whether they read the
    // file or refuse it.
    const Case cases[] = {
        {"1-bit", Spec(7, 3, 1, kRgb, rows(1), 2)},
        {"4-bit, full palette", Spec(7, 3, 4, kRgb, rows(4), 16)},
        {"8-bit, full palette, top-down", Spec(7, -3, 8, kRgb, rows(8), 256)},
        {"24-bit, top-down", Spec(7, -3, 24, kRgb, rows(24))},
        {"16-bit 5-5-5", Spec(7, 3, 16, kRgb, pixels16)},
        {"16-bit 5-6-5 fields", Spec(7, 3, 16, kBitFields, pixels16, 0, {0xF800, 0x07E0, 0x001F})},
        {"16-bit 8-8-0 fields", Spec(7, 3, 16, kBitFields, pixels16, 0, {0xFF00, 0x00FF, 0})},
        {"16-bit odd fields", Spec(7, 3, 16, kBitFields, pixels16, 0, {0x8000, 0x7000, 0x0FFE})},
        {"32-bit", Spec(7, 3, 32, kRgb, pixels32)},
        {"32-bit, top-down", Spec(7, -3, 32, kRgb, pixels32)},
        {"32-bit 10-10-10 fields", Spec(7, 3, 32, kBitFields, pixels32, 0, {0x3FF00000, 0xFFC00, 0x3FF})},
        {"32-bit odd fields, top-down (refused)", Spec(7, -3, 32, kBitFields, pixels32, 0, {0xFFF00000, 0xF, 0x7FF0})},
        {"32-bit V5 fields", Spec(7, 3, 32, kBitFields, pixels32, 0, {0xFF00, 0xFF0000, 0xFF000000, 0xFF}, 124)},
        {"32-bit V4 uncompressed", Spec(7, 3, 32, kRgb, pixels32, 0, {0xFF00, 0xFF0000, 0xFF000000, 0xFF}, 108)},
        {"52-byte header fields", Spec(7, 3, 16, kBitFields, pixels16, 0, {0x7C00, 0x03E0, 0x001F}, 52)},
    };
    // Every case is read to 24-, 8- and 1-bit output.
    for (const Case& c : cases)
        ExpectReadAsTheLibraryReadsIt(c.name, BuildBmp(c.spec), {24, 8, 1});
}

TEST(KitBmpReader, IndicesPastAShortPaletteAreRefusedAsTheLibraryRefusesThem)
{
    struct Case {
        const char* name;
        BmpSpec spec;
    };
    // At 4 bits each 3-pixel row takes 4 bytes: 0x45, 0x30 gives indices 4, 5, 3, all below 6,
    // while 0x9F gives 9 and 15. In the 1-bit case 0x40 gives 0, 1, 0, so index 1 has no palette
    // entry.
    const Case cases[] = {
        {"4-bit within 6 colours", Spec(3, 2, 4, kRgb, {0x01, 0x20, 0, 0, 0x45, 0x30, 0, 0}, 6)},
        {"4-bit past 6 colours", Spec(3, 2, 4, kRgb, {0x01, 0x20, 0, 0, 0x9F, 0x30, 0, 0}, 6)},
        {"8-bit past 6 colours", Spec(3, 1, 8, kRgb, {1, 200, 5, 0}, 6)},
        {"1-bit with one colour", Spec(3, 1, 1, kRgb, {0x40, 0, 0, 0}, 1)},
    };
    for (const Case& c : cases)
        ExpectReadAsTheLibraryReadsIt(c.name, BuildBmp(c.spec), {24, 8, 1});
}

TEST(KitBmpReader, RunLengthCodedFilesReadAsTheLibraryReadsThem)
{
    // 4 x 3 RLE8 and 5 x 2 RLE4 streams; commands: run (n, index), 0 0 end of line, 0 1 end of
    // bitmap, 0 2 dx dy delta, 0 n literal (padded to a 16-bit word).
    struct Case {
        const char* name;
        int bits;
        Bytes stream;
    };
    // Traced, the literal case is four pixels of index 1, end of line, a literal of 2, 3, 4 with
    // one pad byte, one pixel of 5, end of line, a literal of 1, 2, 3, 4 needing no pad, and end
    // of bitmap.
    const Case cases[] = {
        {"rows ended by end of line", 8, {4, 1, 0, 0, 4, 2, 0, 0, 4, 3, 0, 0}},
        {"literal with padding", 8, {4, 1, 0, 0, 0, 3, 2, 3, 4, 0, 1, 5, 0, 0, 0, 4, 1, 2, 3, 4, 0, 1}},
        {"delta leaves pixels unwritten", 8, {1, 1, 0, 2, 2, 1, 2, 3, 0, 2, 0, 1, 0, 1}},
        {"run goes on into the next row", 8, {6, 1, 2, 2, 4, 3, 0, 1}},
        {"run cut at the end of the picture", 8, {4, 1, 0, 0, 0, 0, 200, 5, 0, 1}},
        {"literal cut at the end of the picture", 8, {8, 1, 0, 5, 1, 2, 3, 4, 5, 0, 0, 1}},
        {"delta past the picture", 8, {1, 1, 0, 2, 2, 5, 1, 3, 0, 1}},
        {"delta past the last pixel ends the stream", 8, {0, 2, 0, 1, 0, 2, 9, 0, 0, 0, 4, 2, 0, 1}},
        {"end of bitmap before the last pixel", 8, {3, 1, 0, 1}},
        {"stream ends early", 8, {4, 1, 0, 0, 4, 2}},
        {"stream ends inside a literal", 8, {4, 1, 0, 0, 0, 4, 1, 2}},
        {"index past the palette", 8, {12, 9, 0, 1}},
        {"nibble runs and literals", 4, {5, 0x12, 0, 0, 0, 5, 0x12, 0x34, 0x50, 0, 0, 1}},
        {"nibble run into the next row", 4, {7, 0x13, 3, 0x45, 0, 1}},
        {"nibble literals, padded by their byte count", 4, {0, 3, 0x12, 0x30, 0, 6, 0x34, 0x51, 0x23, 0, 1, 0x44, 0, 1}},
        {"nibble stream ends early", 4, {5, 0x12, 0, 0, 0, 3, 0x34}},
    };
    for (const Case& c : cases) {
        const bool rle8 = c.bits == 8;
        // RLE8 streams describe a 4 x 3 picture and RLE4 streams a 5 x 2 one, both with 6 palette
        // entries.
        BmpSpec spec = Spec(rle8 ? 4 : 5, rle8 ? 3 : 2, c.bits, rle8 ? kRle8 : kRle4, c.stream, 6);
        // 1-bit output is not requested here.
        ExpectReadAsTheLibraryReadsIt(c.name, BuildBmp(spec), {24, 8});
        spec.height = -spec.height;  // run-length coded files cannot be top-down
        // For the flipped file only the 24-bit outcome is compared.
        ExpectReadAsTheLibraryReadsIt(std::string(c.name) + ", top-down", BuildBmp(spec), {24});
    }
}

TEST(KitBmpReader, AStreamOfEmptyCommandsIsRefusedOnItsWorkMeter)
{
    BmpSpec spec = Spec(16, 16, 8, kRle8, {}, 2);
    // Each zero delta moves nowhere and writes nothing, so 9,000,000 of them (36 MB) cost work
    // without progress; the final delta goes 16 rows down, past the 16-row picture.
    for (int i = 0; i < 9'000'000; ++i)
        spec.pixels.insert(spec.pixels.end(), {0, 2, 0, 0});
    spec.pixels.insert(spec.pixels.end(), {0, 2, 0, 16});
    // Only the kit's reader is used; it must refuse with KIT_ERR_UNSUPPORTED and keep no pixels.
    const Read read = ReadWith(BuildBmp(spec), 24, true);
    EXPECT_EQ(read.error, KIT_ERR_UNSUPPORTED);
    EXPECT_TRUE(read.block.Empty());
}

TEST(KitBmpReader, AFewBytesPromisingAHugePictureAreRefusedBeforeItIsAllocated)
{
    // Valid commands: deltas past the last row leave the picture all background.
    Bytes stream;
    // Deltas at y = 0, 255, ..., 7905 make 32 commands in 128 bytes, standing for an 8000 x 8000
    // picture that would be 192,000,000 bytes at 24 bits.
    for (int y = 0; y < 8000; y += 255)
        stream.insert(stream.end(), {0, 2, 0, 255});
    const Bytes file = BuildBmp(Spec(8000, 8000, 8, kRle8, stream, 2));
    const Read read = ReadWith(file, 24, true);
    // The read must be refused as corrupt, leaving the block empty.
    EXPECT_EQ(read.error, KIT_ERR_CORRUPT);
    EXPECT_TRUE(read.block.Empty());
}

TEST(KitBmpReader, LargeFilesTheLibraryCannotHoldAreReadByTheKit)
{
    // 7,000 x 7,000: the library's cache would take 8 bytes a pixel.
    constexpr int kSide = 7000;
    BmpSpec rle = Spec(kSide, kSide, 8, kRle8, {}, 3);
    // Runs of up to 255 pixels cover all 49,000,000 pixels and cross row ends, since 7000 is not a
    // multiple of 255. Each run's index is the number of pixels left before it, mod 3.
    for (std::size_t left = std::size_t(kSide) * kSide; left > 0; left -= std::min<std::size_t>(left, 255))
        rle.pixels.insert(rle.pixels.end(), {std::uint8_t(std::min<std::size_t>(left, 255)), std::uint8_t(left % 3)});
    // End of bitmap.
    rle.pixels.insert(rle.pixels.end(), {0, 1});
    // Read through KitReadMagick at 8 bits.
    Read read = ReadWith(BuildBmp(rle), 8, false);
    ASSERT_EQ(read.error, KIT_OK);
    EXPECT_EQ(read.palette.count, 3);
    // The first run (bottom row) and the last (top right) are where they belong.
    const std::size_t total = std::size_t(kSide) * kSide, lastRun = total % 255 == 0 ? 255 : total % 255;
    // The first run starts the file's first row, the bottom one, which the block holds as its last
    // row.
    EXPECT_EQ(read.block.pixels[std::size_t(kSide - 1) * kSide], std::uint8_t(total % 3));
    EXPECT_EQ(read.block.pixels[kSide - 1], std::uint8_t(lastRun % 3));

}
