/*
 * Exercises the EMF renderer and the EMF and WMF writers. Pictures written from random pixels are
 * read back through the header reader and renderer, and hand-built EmfBuilder record streams are
 * rendered at 100 percent and compared as rows of characters. Malformed, unsupported or overly
 * costly streams must fail with a specific error code, which is also the last error, and must
 * leave an empty block. Render wraps the bytes in a memory source and keeps both the return code
 * and the pixels.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <vector>

#include "EmfBuilder.h"
#include "KitCodecTestUtil.h"
#include "TempDir.h"
#include "platform/kit/KitColor.h"
#include "platform/kit/codecs/emf/KitEmf.h"
#include "platform/kit/codecs/wmf/KitWmfWriter.h"

namespace {

// Record type codes passed as the first argument of EmfBuilder::Add and Record, named for the
// operation each case draws with.
enum : std::uint32_t {
    kPolygon = 3, kPolyline = 4, kWindowExt = 9, kViewportExt = 11, kPixel = 15, kMapMode = 17, kFillMode = 19,
    kMoveTo = 27, kClip = 30, kSave = 33, kRestore = 34, kWorld = 35, kSelect = 37, kPen = 38, kBrush = 39,
    kEllipse = 42, kRectangle = 43, kArc = 45, kLineTo = 54, kBeginPath = 59, kEndPath = 60, kCloseFigure = 61,
    kFillPath = 62, kStretchDibits = 81, kTextW = 84, kPolyline16 = 87,
};
// These handles have the top bit set, which keeps them apart from the small handle numbers the
// cases create with kPen and kBrush. The int32_t casts let them sit in the same argument lists.
constexpr std::int32_t kNullPen = std::int32_t(0x80000008u);
constexpr std::int32_t kNullBrush = std::int32_t(0x80000005u);
constexpr std::int32_t kBlackBrush = std::int32_t(0x80000004u);
// Red sits in the lowest byte, so it equals the renderer's KitRgb(255, 0, 0) when Picture compares
// colours.
constexpr std::uint32_t kRed = 0x0000FF;

// Holds the renderer's return code together with its output, so the error cases can check that the
// block stayed empty.
struct Rendered {
    int error;
    KitPixelBlock block;
    KitColorRef At(int x, int y) const
    {
        // Rendered pixels are three packed bytes with no row padding. For example, (2, 1) in a
        // 6-wide block starts at (1 * 6 + 2) * 3 = 24.
        const std::uint8_t* p = block.pixels.get() + (std::size_t(y) * block.width + x) * 3;
        return KitRgb(p[0], p[1], p[2]);
    }
};

Rendered Render(const std::vector<std::uint8_t>& bytes, int scale = 100)
{
    Rendered result{};
    auto source = KitSource::FromMemory(bytes.data(), bytes.size());
    // Both scales are percentages, so 100 maps one frame unit to one pixel on each axis.
    result.error = KitRenderEMF(*source, scale, scale, 0, result.block);
    return result;
}

// The picture as text rows, '#' for the given colour and '.' for white, anything else '?'.
std::vector<std::string> Picture(const Rendered& r, KitColorRef ink)
{
    std::vector<std::string> rows;
    for (int y = 0; y < r.block.height; ++y) {
        std::string row;
        for (int x = 0; x < r.block.width; ++x) {
            const KitColorRef c = r.At(x, y);
            row += c == ink ? '#' : c == KitRgb(255, 255, 255) ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// Black is zero, the colour of the default pen in the outline cases.
constexpr KitColorRef kBlack = 0;

}  // namespace

TEST(KitEmf, WrittenPicturesRenderBackExactly)
{
    const int width = 7, height = 5;  // odd width: DIB rows are padded
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    // The fixed seed gives the same random pixels on every run.
    std::mt19937 random(3);
    for (auto& v : rgb)
        v = std::uint8_t(random());
    TempDir dir;
    const std::string path = dir.File("out.emf");
    ASSERT_EQ(WriteWith(path, [&](KitDestination& d) { return KitWriteEMF(d, rgb.data(), width, height, width * 3, 24, 0); }),
              KIT_OK);
    auto source = OpenOrDie(path);
    KitEmfInfo info;
    ASSERT_EQ(KitGetEmfHeader(*source, info), KIT_OK);
    EXPECT_EQ(info.width, width);
    EXPECT_EQ(info.height, height);
    KitPixelBlock block;
    ASSERT_EQ(KitRenderEMFFile(path, 100, 100, 0, block), KIT_OK);
    ASSERT_EQ(block.width, width);
    ASSERT_EQ(block.height, height);
    // At 100 percent, every byte must come back exactly in red, green, blue order, including the
    // last column, which sits beside the row padding.
    EXPECT_EQ(std::vector<std::uint8_t>(block.pixels.get(), block.pixels.get() + block.ByteCount()), rgb);

    ASSERT_EQ(KitRenderEMFFile(path, 200, 100, 0, block), KIT_OK);  // twice as wide
    EXPECT_EQ(block.width, 2 * width);
    // At 200 percent across, output pixel 1 repeats input pixel 0, so byte 3, its red byte, equals
    // rgb[0].
    EXPECT_EQ(block.pixels[3], rgb[0]);
}

TEST(KitEmf, ShapesFollowTheirPensAndBrushes)
{
    struct Case {
        const char* what;
        EmfBuilder file;
        KitColorRef ink;
        std::vector<std::string> picture;
    };
    // Each case draws on a frame only a few pixels wide and spells out the expected result row by
    // row, so an off-by-one edge, mode or transform shows as a wrong character.
    const Case cases[] = {
        {"filled rectangle leaves out its right and bottom edges",
         EmfBuilder(6, 4).Add(kBrush, {1, 0, kRed, 0}).Add(kSelect, {1}).Add(kSelect, {kNullPen})
             .Add(kRectangle, {1, 1, 4, 3}),
         kRed, {"......", ".###..", ".###..", "......"}},
        {"default pen outlines inside the box",
         EmfBuilder(6, 5).Add(kRectangle, {0, 0, 5, 5}),
         kBlack, {"#####.", "#...#.", "#...#.", "#...#.", "#####."}},
        {"line leaves out its end point",
         EmfBuilder(5, 1).Add(kMoveTo, {0, 0}).Add(kLineTo, {3, 0}),
         kBlack, {"###.."}},
        {"dotted line",
         EmfBuilder(14, 1).Add(kPen, {1, 2, 1, 0, 0}).Add(kSelect, {1}).Add(kMoveTo, {0, 0}).Add(kLineTo, {14, 0}),
         kBlack, {"###...###...##"}},
        {"coloured wide pen",
         EmfBuilder(5, 5).Add(kPen, {1, 0, 3, 0, kRed}).Add(kSelect, {1}).Add(kMoveTo, {0, 2}).Add(kLineTo, {5, 2}),
         kRed, {".....", "#####", "#####", "#####", "....."}},
        {"alternate fill leaves the crossing square of two overlapping squares empty",
         EmfBuilder(6, 6).Add(kSelect, {kNullPen}).Add(kSelect, {kBlackBrush})
             .Record(8, {0, 0, 0, 0, 2, 8, 4, 4, 0, 0, 4, 0, 4, 4, 0, 4, 2, 2, 6, 2, 6, 6, 2, 6}),
         kBlack, {"####..", "####..", "##..##", "##..##", "..####", "..####"}},
        {"winding fill fills it",
         EmfBuilder(6, 6).Add(kSelect, {kNullPen}).Add(kSelect, {kBlackBrush}).Add(kFillMode, {2})
             .Record(8, {0, 0, 0, 0, 2, 8, 4, 4, 0, 0, 4, 0, 4, 4, 0, 4, 2, 2, 6, 2, 6, 6, 2, 6}),
         kBlack, {"####..", "####..", "######", "######", "..####", "..####"}},
        {"ellipse",
         EmfBuilder(7, 7).Add(kSelect, {kNullPen}).Add(kSelect, {kBlackBrush}).Add(kEllipse, {0, 0, 7, 7}),
         kBlack, {"..###..", ".#####.", "#######", "#######", "#######", ".#####.", "..###.."}},
        {"anisotropic mapping doubles x",
         EmfBuilder(6, 2).Add(kMapMode, {8}).Add(kWindowExt, {1, 1}).Add(kViewportExt, {2, 1})
             .Add(kSelect, {kNullPen}).Add(kSelect, {kBlackBrush}).Add(kRectangle, {1, 0, 2, 1}),
         kBlack, {"..##..", "......"}},
        {"world transform shifts",
         EmfBuilder(4, 1).Record(kWorld, {0x3F800000, 0, 0, 0x3F800000, 0x40000000, 0})  // 1, 0, 0, 1, 2, 0
             .Add(kPixel, {0, 0, 0}),
         kBlack, {"..#."}},
        {"clip rectangle, restored with the state",
         EmfBuilder(4, 1).Add(kSave, {}).Add(kClip, {0, 0, 2, 1}).Add(kSelect, {kNullPen})
             .Add(kSelect, {kBlackBrush}).Add(kRectangle, {0, 0, 4, 1}).Add(kRestore, {-1}).Add(kPixel, {3, 0, 0}),
         kBlack, {"##.#"}},
        {"filled path",
         EmfBuilder(4, 4).Add(kSelect, {kBlackBrush}).Add(kBeginPath, {}).Add(kMoveTo, {0, 0}).Add(kLineTo, {4, 0})
             .Add(kLineTo, {4, 2}).Add(kLineTo, {0, 2}).Add(kCloseFigure, {}).Add(kEndPath, {}).Add(kFillPath, {0, 0, 4, 4}),
         kBlack, {"####", "####", "....", "...."}},
        {"null brush polygon draws only its outline",
         EmfBuilder(4, 3).Add(kSelect, {kNullBrush}).Record(kPolyline, {0, 0, 0, 0, 3, 0, 1, 3, 1, 3, 3}),
         kBlack, {"....", "####", "...#"}},
    };
    for (const Case& c : cases) {
        const Rendered r = Render(c.file.Bytes());
        ASSERT_EQ(r.error, KIT_OK) << c.what;
        // Whole rows are compared, so a failure prints the entire picture under the case's
        // description.
        EXPECT_EQ(Picture(r, c.ink), c.picture) << c.what;
    }
}

TEST(KitEmf, StretchedPaletteBitmap)
{
    // A 2 x 1 bottom-up 8-bit DIB (red, blue) stretched over 4 x 2 pixels at (1, 0).
    std::vector<std::uint8_t> dib;
    // Header size 40, width 2 and height 1, each as a 32-bit little-endian word.
    for (std::uint32_t v : {40u, 2u, 1u})
        EmfBuilder::Put(dib, v);
    dib.insert(dib.end(), {1, 0, 8, 0});  // planes, bit count
    // Compression, image size and the two resolutions are zero, then 2 colours used and 0
    // important.
    for (std::uint32_t v : {0u, 0u, 0u, 0u, 2u, 0u})
        EmfBuilder::Put(dib, v);
    dib.insert(dib.end(), {0, 0, 255, 0, 255, 0, 0, 0});  // palette: red, blue
    dib.insert(dib.end(), {0, 1, 0, 0});                 // one row, padded
    // 48 matches the 40-byte header plus the 8 palette bytes built above, 128 = 80 + 48 is where
    // the row follows them, and 4 is the padded row's length.
    const auto file = EmfBuilder(6, 2).Record(kStretchDibits, {0, 0, 0, 0, 1, 0, 0, 0, 2, 1, 80, 48, 128, 4, 0,
                                                               0x00CC0020, 4, 2},
                                              dib).Bytes();
    const Rendered r = Render(file);
    ASSERT_EQ(r.error, KIT_OK);
    // Source pixel 0 (red) fills columns 1 and 2, and pixel 1 (blue) fills columns 3 and 4, on
    // both rows, since one source row is stretched to two. Columns 0 and 5 stay white.
    EXPECT_EQ(Picture(r, kRed), (std::vector<std::string>{".##??.", ".##??."}));
    EXPECT_EQ(r.At(3, 1), KitRgb(0, 0, 255));
}

TEST(KitEmf, WhatCannotBeRenderedIsAnError)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        int error;
    };
    const auto valid = EmfBuilder(4, 4).Add(kRectangle, {0, 0, 2, 2}).Bytes();
    auto zeroSize = valid;
    // Only the low byte changes. The rectangle record is small enough for its whole size to fit in
    // that byte, so the size becomes zero.
    zeroSize[88 + 4] = 0;  // first record's size
    // The record claims 4000 bytes of bits at offset 120 but carries no bitmap, so the bits would
    // lie past its end.
    auto truncatedBitmap = EmfBuilder(4, 4).Record(kStretchDibits, {0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 80, 40, 120, 4000, 0,
                                                                    0x00CC0020, 4, 4}).Bytes();
    const Case cases[] = {
        {"text", EmfBuilder(4, 4).Add(kTextW, {0, 0, 0, 0, 1, 0, 0}).Bytes(), KIT_ERR_UNSUPPORTED},
        {"extended records only", EmfBuilder(4, 4).Add(70, {16, 0x2B464D45, 0x00004001, 28}).Bytes(),
         KIT_ERR_UNSUPPORTED},
        {"arc", EmfBuilder(4, 4).Add(kArc, {0, 0, 4, 4, 0, 0, 4, 4}).Bytes(), KIT_ERR_UNSUPPORTED},
        {"hatched brush", EmfBuilder(4, 4).Add(kBrush, {1, 2, 0, 3}).Add(kSelect, {1}).Bytes(), KIT_ERR_UNSUPPORTED},
        {"handle out of range", EmfBuilder(4, 4).Add(kBrush, {9, 0, 0, 0}).Bytes(), KIT_ERR_CORRUPT},
        {"selecting a deleted object", EmfBuilder(4, 4).Add(kSelect, {2}).Bytes(), KIT_ERR_CORRUPT},
        {"record of size zero", zeroSize, KIT_ERR_CORRUPT},
        {"bitmap bits past the record", truncatedBitmap, KIT_ERR_CORRUPT},
        {"polygon with more points than bytes", EmfBuilder(4, 4).Add(kPolygon, {0, 0, 0, 0, 1000}).Bytes(),
         KIT_ERR_CORRUPT},
        {"not a metafile", std::vector<std::uint8_t>(100, 0), KIT_ERR_CORRUPT},
        {"huge frame", EmfBuilder(65535, 65535).Bytes(), KIT_ERR_TOO_LARGE},
    };
    // Each case must return its own error code, leave that same code as the last error, and
    // produce no pixels.
    for (const Case& c : cases) {
        const Rendered r = Render(c.file);
        EXPECT_EQ(r.error, c.error) << c.what;
        EXPECT_EQ(KitGetLastError(), c.error) << c.what;
        EXPECT_TRUE(r.block.Empty()) << c.what;
    }
    // Every prefix of a valid file, from empty up to one byte short, must fail rather than render
    // whatever came first.
    for (std::size_t size = 0; size < valid.size(); ++size) {
        const Rendered r = Render(std::vector<std::uint8_t>(valid.begin(), valid.begin() + std::ptrdiff_t(size)));
        EXPECT_NE(r.error, KIT_OK) << size;
    }
}

TEST(KitEmf, CommentsAndDualExtendedRecordsAreSkipped)
{
    // Both type-70 records are skipped: the first differs from the "extended records only" case
    // above only in its flag word. Only the pixel at (1, 0) is drawn.
    const auto file = EmfBuilder(2, 1).Add(70, {16, 0x2B464D45, 0x00014001, 28}).Add(70, {4, 0x12345678})
                          .Add(kPixel, {1, 0, 0}).Bytes();
    const Rendered r = Render(file);
    ASSERT_EQ(r.error, KIT_OK);
    EXPECT_EQ(Picture(r, kBlack), (std::vector<std::string>{".#"}));
}

TEST(KitEmf, EndlessOverdrawingStopsWithAnError)
{
    EmfBuilder builder(1000, 1000);
    builder.Add(kSelect, {kBlackBrush});
    // Two hundred fills of a 1000 x 1000 frame add up to 200 million pixels. The renderer must
    // give up with KIT_ERR_UNSUPPORTED instead of painting them all.
    for (int i = 0; i < 200; ++i)
        builder.Add(kRectangle, {0, 0, 1000, 1000});
    EXPECT_EQ(Render(builder.Bytes()).error, KIT_ERR_UNSUPPORTED);
}

TEST(KitEmf, WidePenScribbleIsRefusedWithinTheBudget)
{
    // A 5700 x 5700 frame, a pen 100,000 pixels wide and ten lines of 4,000 points: each row of
    // a line crosses thousands of pieces of the pen, all sorted. 160 KB once took a minute.
    EmfBuilder builder(5700, 5700);
    builder.Add(kPen, {1, 0, 100000, 0, 0}).Add(kSelect, {1});
    std::mt19937 random(1);
    for (int line = 0; line < 10; ++line) {
        std::vector<std::uint8_t> points;
        for (int i = 0; i < 2 * 4000; ++i) {
            // Coordinates stay within 0 to 5699 and are stored as two little-endian bytes each,
            // the 16-bit point layout.
            const unsigned v = random() % 5700;
            points.insert(points.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
        }
        builder.Record(kPolyline16, {0, 0, 5699, 5699, 4000}, points);
    }
    const Rendered r = Render(builder.Bytes());
    EXPECT_EQ(r.error, KIT_ERR_UNSUPPORTED);
    // Refusing the work also means no pixels are returned.
    EXPECT_TRUE(r.block.Empty());
}

TEST(KitWmf, WritesAPlaceableMetafileWithOneBitmap)
{
    const std::vector<std::uint8_t> rgb = {10, 20, 30, 40, 50, 60};
    TempDir dir;
    const std::string path = dir.File("out.wmf");
    ASSERT_EQ(WriteWith(path, [&](KitDestination& d) { return KitWriteWMF(d, rgb.data(), 2, 1, 6, 24, 1); }), KIT_OK);
    const auto bytes = ReadFileBytes(path);
    // The exact total pins down every part of the file, so any added or resized part fails here.
    ASSERT_EQ(bytes.size(), 22u + 18 + 10 + 10 + 28 + 40 + 8 + 6);
    EXPECT_EQ(bytes[0], 0xD7);
    // The offset skips the same parts as the size sum, with the two 10-byte parts taken together
    // as 20. It lands on the first pixel's first byte, whose blue is 30.
    EXPECT_EQ(bytes[22 + 18 + 20 + 28 + 40], 30);  // first pixel, stored blue first
    // A row 40000 pixels wide, with stride 120000, is refused with KIT_ERR_BAD_PARAM.
    EXPECT_EQ(WriteWith(dir.File("big.wmf"), [&](KitDestination& d) { return KitWriteWMF(d, rgb.data(), 40000, 1, 120000, 24, 1); }),
              KIT_ERR_BAD_PARAM);
}
