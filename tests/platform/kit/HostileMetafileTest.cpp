// Metafiles of a few records that would keep a reader busy for minutes or fill gigabytes: each is
// refused as a feature that cannot be read, before the work, or read when its real work is small.
// The readers count work as they go; the refusal itself shows the bound held.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "EmfBuilder.h"
#include "WmfBuilder.h"
#include "platform/base/ReadCancel.h"
#include "platform/base/WorkMeter.h"
#include "platform/kit/KitError.h"
#include "platform/kit/codecs/emf/KitEmf.h"
#include "platform/kit/codecs/magick/KitMagick.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using W = WmfBuilder;

int ReadWmf(const Bytes& file)
{
    KitPixelBlock block;
    auto source = KitSource::FromMemory(file.data(), file.size());
    const int error = KitReadMagick(*source, KIT_FORMAT_WMF, 24, block);
    EXPECT_EQ(block.Empty(), error != KIT_OK);
    return error;
}

int ReadEmf(const Bytes& file)
{
    KitPixelBlock block;
    auto source = KitSource::FromMemory(file.data(), file.size());
    const int error = KitRenderEMF(*source, 100, 100, 0, block);
    EXPECT_EQ(block.Empty(), error != KIT_OK);
    return error;
}

// 1000 x 1000 units at the given units an inch (100: 960 x 960 pixels, 20: 4800 x 4800), the
// first clip if asked for, count records of the function, then a rectangle.
Bytes ClipRecords(int unitsPerInch, int count, std::uint16_t function, bool clipFirst = false)
{
    W file(1000, unitsPerInch);
    if (function == W::kSelectClipRegion)  // one rectangle, 100 to 900 each way
        file.Add(W::kCreateRegion, {0, 6, 0, 0, 34, 1, 2, 100, 100, 900, 900, 2, 100, 900, 100, 900, 2});
    if (clipFirst)
        file.Add(W::kIntersectClipRect, {950, 950, 50, 50});
    for (int i = 0; i < count; ++i) {
        const int inset = 100 + i % 50;
        if (function == W::kSaveDc)
            file.Add(W::kSaveDc, {}).Add(W::kRestoreDc, {-1});
        else if (function == W::kOffsetClipRgn)
            file.Add(function, {1, 1});
        else if (function == W::kSelectClipRegion)
            file.Add(function, {0});
        else
            file.Add(function, {900, 900, inset, inset});
    }
    return file.Add(W::kRectangle, {800, 800, 200, 200}).Bytes();
}

// A 400 pixel page of twenty squares, each clipped to its own box inside a saved state.
Bytes ClippedSquares()
{
    W file(400);
    for (int i = 0; i < 20; ++i) {
        const int x = i % 5 * 80, y = i / 5 * 80;
        file.Add(W::kSaveDc, {}).Add(W::kIntersectClipRect, {y + 60, x + 60, y, x});
        file.Add(W::kRectangle, {y + 70, x + 70, y + 10, x + 10}).Add(W::kRestoreDc, {-1});
    }
    return file.Bytes();
}

enum : std::uint32_t { kMoveTo = 27, kEllipse = 42, kBeginPath = 59, kEndPath = 60, kFillPath = 62, kBezierTo16 = 88 };

// Ellipses added to a path, each in a square box of the given side centred on (500, 500).
Bytes EllipsesInPath(int count, std::int32_t side, bool fill)
{
    EmfBuilder file(1000, 1000);
    file.Add(kBeginPath, {});
    for (int i = 0; i < count; ++i)
        file.Add(kEllipse, {500 - side / 2, 500 - side / 2, 500 + side / 2, 500 + side / 2});
    file.Add(kEndPath, {});
    if (fill)
        file.Add(kFillPath, {0, 0, 999, 999});
    return file.Bytes();
}

// Bezier curves carrying on one open figure of a path: records of pointsEach points (whole curves).
Bytes CurvesInPath(int records, int pointsEach, bool fill)
{
    EmfBuilder file(1000, 1000);
    file.Add(kBeginPath, {}).Add(kMoveTo, {0, 0});
    std::vector<std::uint8_t> points;
    for (int i = 0; i < pointsEach; ++i) {
        const int x = i * 37 % 1000, y = i * 91 % 1000;
        points.insert(points.end(), {std::uint8_t(x), std::uint8_t(x >> 8), std::uint8_t(y), std::uint8_t(y >> 8)});
    }
    for (int i = 0; i < records; ++i)
        file.Record(kBezierTo16, {0, 0, 999, 999, pointsEach}, points);
    file.Add(kEndPath, {});
    if (fill)
        file.Add(kFillPath, {0, 0, 999, 999});
    return file.Bytes();
}

enum : std::uint32_t { kStretchDibits = 81 };

// A 2 x 2 24-bit bitmap stretched count times over the whole 4,800 pixel square picture.
Bytes StretchedBitmaps(int count)
{
    Bytes dib;
    for (std::uint32_t v : {40u, 2u, 2u})
        EmfBuilder::Put(dib, v);
    dib.insert(dib.end(), {1, 0, 24, 0});  // planes, bit count
    for (std::uint32_t v : {0u, 0u, 0u, 0u, 0u, 0u})
        EmfBuilder::Put(dib, v);
    dib.insert(dib.end(), {0, 0, 255, 255, 0, 0, 0, 0, 0, 255, 0, 255, 255, 255, 0, 0});  // rows padded to 8
    EmfBuilder file(4800, 4800);
    for (int i = 0; i < count; ++i)
        file.Record(kStretchDibits, {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 80, 40, 120, 16, 0, 0x00CC0020, 4800, 4800}, dib);
    return file.Bytes();
}

// A tiny bitmap stretched `count` times over a square picture of `side` pixels, then, if asked,
// a rectangle (so the file is a drawing, not a bitmap at its own size).
Bytes StretchedWmfBitmaps(int side, int count, bool rectangle = false)
{
    W file(side);
    for (int i = 0; i < count; ++i)
        file.StretchTinyBitmap(0, 0, side, side);
    if (rectangle)
        file.Add(W::kRectangle, {side / 2, side / 2, 0, 0});
    return file.Bytes();
}

struct Case {
    const char* what;
    Bytes (*make)();
    int (*read)(const Bytes&);
    int expected;
};

const Case kCases[] = {
    // The library draws a mask the size of the picture for every new clip: 41 s, 600 s, minutes.
    {"2,000 clips on 960 pixels", [] { return ClipRecords(100, 2000, W::kIntersectClipRect); }, ReadWmf,
     KIT_ERR_UNSUPPORTED},
    {"20,000 clips on 960 pixels", [] { return ClipRecords(100, 20000, W::kIntersectClipRect); }, ReadWmf,
     KIT_ERR_UNSUPPORTED},
    {"500 clips on 4,800 pixels", [] { return ClipRecords(20, 500, W::kIntersectClipRect); }, ReadWmf,
     KIT_ERR_UNSUPPORTED},
    {"a clip moved 2,000 times", [] { return ClipRecords(100, 2000, W::kOffsetClipRgn, true); }, ReadWmf,
     KIT_ERR_UNSUPPORTED},
    {"a clip region selected 2,000 times", [] { return ClipRecords(100, 2000, W::kSelectClipRegion); }, ReadWmf,
     KIT_ERR_UNSUPPORTED},
    {"a clip restored 2,000 times", [] { return ClipRecords(100, 2000, W::kSaveDc, true); }, ReadWmf,
     KIT_ERR_UNSUPPORTED},
    {"2,000 cuts from a clip", [] { return ClipRecords(100, 2000, W::kExcludeClipRect, true); }, ReadWmf,
     KIT_ERR_UNSUPPORTED},
    // With nothing clipped the library draws no mask, but each record looks through all before it.
    {"256k cuts from no clip", [] { return ClipRecords(100, 1 << 18, W::kExcludeClipRect); }, ReadWmf,
     KIT_ERR_UNSUPPORTED},
    {"2,000 cuts from no clip", [] { return ClipRecords(100, 2000, W::kExcludeClipRect); }, ReadWmf, KIT_OK},
    {"twenty clipped squares", ClippedSquares, ReadWmf, KIT_OK},
    // The library passes each bitmap through text and draws it over every pixel it covers:
    // 13.6 s and 10.2 s.
    {"a tiny bitmap stretched 96 times over 1,024 pixels", [] { return StretchedWmfBitmaps(1024, 96); }, ReadWmf,
     KIT_ERR_UNSUPPORTED},
    {"a tiny bitmap stretched once over 5,792 pixels", [] { return StretchedWmfBitmaps(5792, 1); }, ReadWmf,
     KIT_ERR_UNSUPPORTED},
    {"a tiny bitmap stretched twice over 400 pixels", [] { return StretchedWmfBitmaps(400, 2, true); }, ReadWmf,
     KIT_OK},
    // Each ellipse of a 2-billion-unit box is 2,810 points: 12 s and 2.2 GB, never filled.
    {"50,000 huge ellipses in a path", [] { return EllipsesInPath(50000, 2000000000, false); }, ReadEmf,
     KIT_ERR_UNSUPPORTED},
    {"a hundred ellipses in a path, filled", [] { return EllipsesInPath(100, 800, true); }, ReadEmf, KIT_OK},
    // Each record's 3,000 points flatten to 16,000.
    {"400 long curves in a path", [] { return CurvesInPath(400, 3000, false); }, ReadEmf, KIT_ERR_UNSUPPORTED},
    {"ten curves in a path, filled", [] { return CurvesInPath(10, 30, true); }, ReadEmf, KIT_OK},
    // Every destination pixel of a bitmap copy is work, however small the bitmap.
    {"100 stretches of a tiny bitmap over 4,800 pixels", [] { return StretchedBitmaps(100); }, ReadEmf,
     KIT_ERR_UNSUPPORTED},
    {"four stretches of a tiny bitmap over 4,800 pixels", [] { return StretchedBitmaps(4); }, ReadEmf, KIT_OK},
};

}  // namespace

TEST(HostileMetafile, EachIsRefusedOrReadWithinItsBound)
{
    for (const Case& c : kCases)
        EXPECT_EQ(c.read(c.make()), c.expected) << c.what;
}

TEST(HostileMetafile, TheLibraryStopsWhenItsMeterStops)
{
    const Bytes squares = ClippedSquares();
    {
        CWorkMeterScope scope;  // the read joins this meter, already spent
        scope.Meter().Charge(scope.Meter().Budget() + 1);
        EXPECT_EQ(ReadWmf(squares), KIT_ERR_UNSUPPORTED);
    }
    {
        CWorkMeterScope scope;
        EXPECT_EQ(ReadWmf(squares), KIT_OK);  // each read has its own meter
        EXPECT_GT(scope.Meter().Spent(), 0u);
        EXPECT_FALSE(scope.Meter().Stopped());
    }
}

TEST(HostileMetafile, BitmapCopiesChargeTheReadsMeterPerDestinationPixel)
{
    const Bytes once = StretchedBitmaps(1);
    CWorkMeterScope scope;  // the read joins this meter
    EXPECT_EQ(ReadEmf(once), KIT_OK);
    const std::uint64_t pixels = 4800 * 4800;
    EXPECT_EQ(scope.Meter().Budget(), CWorkMeter::kFixedAllowance + pixels * CWorkMeter::kUnitsPerPixel);
    EXPECT_GT(scope.Meter().Spent(), pixels);  // a 2 x 2 bitmap, yet every pixel it covers costs
    EXPECT_FALSE(scope.Meter().Stopped());
}

TEST(HostileMetafile, ARefusedDrawingStopsAtTheChargeThatPassesItsBudget)
{
    const Bytes hundred = StretchedBitmaps(100);
    CWorkMeterScope scope;
    EXPECT_EQ(ReadEmf(hundred), KIT_ERR_UNSUPPORTED);
    EXPECT_EQ(scope.Meter().Stop(), WorkStop::kOverBudget);
    EXPECT_LT(scope.Meter().Spent(), scope.Meter().Budget() + scope.Meter().Budget() / 8);
}

TEST(HostileMetafile, ACancelledReadStopsWithItsOwnCode)
{
    const Bytes emf = StretchedBitmaps(1);
    const Bytes wmf = ClippedSquares();
    auto cancel = std::make_shared<CReadCancel>();
    cancel->Cancel();
    const CReadCancelScope installed(cancel);
    EXPECT_EQ(ReadEmf(emf), KIT_ERR_CANCELLED);
    EXPECT_EQ(ReadWmf(wmf), KIT_ERR_CANCELLED);
}
