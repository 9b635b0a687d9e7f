/*
 * Checks curve files on disk: a file built byte by byte reads into points and writes back
 * identically, damaged or out-of-range files are refused without touching the caller's points, and
 * a write into a missing folder fails.
 */
#include "platform/archive/CurveFile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

// A curve file as another program would write it: the count, then x and y of every point.
std::vector<std::uint8_t> HandMadeCurveFile(std::int32_t count, const std::vector<double>& values)
{
    // The count goes first as four bytes, low byte first; each double follows as its eight raw
    // bits, also low byte first.
    std::vector<std::uint8_t> bytes(4);
    for (int i = 0; i < 4; ++i)
        bytes[std::size_t(i)] = std::uint8_t(std::uint32_t(count) >> (8 * i));
    for (double v : values) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i)
            bytes.push_back(std::uint8_t(bits >> (8 * i)));
    }
    return bytes;
}

}  // namespace

TEST(CurveFileTest, AHandMadeFileRoundTripsByteForByte)
{
    TempDir dir;
    // Three points: (0,0), (0.5,1) and (1,0).
    const auto original = HandMadeCurveFile(3, {0.0, 0.0, 0.5, 1.0, 1.0, 0.0});
    WriteFileBytes(dir.File("in.wpr"), original);
    std::vector<CurvePoint> points;
    ASSERT_TRUE(ReadCurveFile(dir.File("in.wpr"), points));
    ASSERT_EQ(points.size(), 3u);
    EXPECT_DOUBLE_EQ(points[1].x, 0.5);
    EXPECT_DOUBLE_EQ(points[1].y, 1.0);
    ASSERT_TRUE(WriteCurveFile(dir.File("out.wpr"), points, LinkRule::kFollow));
    // Writing the read points back yields the same bytes, so the file carries nothing besides the
    // count and the coordinates.
    EXPECT_EQ(ReadFileBytes(dir.File("out.wpr")), original);
    EXPECT_EQ(dir.EntryCount(), 2);  // no temporary left behind
}

TEST(CurveFileTest, DamagedFilesAreRefusedAndThePointsStay)
{
    TempDir dir;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto longer = HandMadeCurveFile(2, {0, 0, 1, 1});
    // Sixteen zero bytes follow the two points that the count announces.
    longer.resize(longer.size() + 16);
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"truncated", HandMadeCurveFile(3, {0, 0, 0.5, 1, 1})},
        {"count 0", HandMadeCurveFile(0, {})},
        {"count 1", HandMadeCurveFile(1, {0.5, 0.5})},
        {"count 2^31-1", HandMadeCurveFile(0x7FFFFFFF, {0, 0, 1, 1})},
        {"negative count", HandMadeCurveFile(-2, {0, 0, 1, 1})},
        {"more bytes than the count", longer},
        {"NaN", HandMadeCurveFile(2, {0, nan, 1, 1})},
        {"infinity", HandMadeCurveFile(2, {0, 0, std::numeric_limits<double>::infinity(), 1})},
        {"above 1", HandMadeCurveFile(2, {0, 0, 1, 1.0001})},
        {"x going back", HandMadeCurveFile(3, {0, 0, 0.8, 0.5, 0.4, 1})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(dir.File("bad.wp"), c.bytes);
        // Preset to three points so each refused read can be shown to leave them as they were.
        std::vector<CurvePoint> points = {{0, 0}, {0.5, 1}, {1, 0}};
        EXPECT_FALSE(ReadCurveFile(dir.File("bad.wp"), points));
        EXPECT_EQ(points.size(), 3u);
    }
}

TEST(CurveFileTest, AWriteIntoAMissingFolderFails)
{
    TempDir dir;
    // Refused even though both points are valid, because the folder path does not exist.
    EXPECT_FALSE(WriteCurveFile(dir.File("no/such/folder/last.wp"), {{0, 0}, {1, 1}}, LinkRule::kRefuse));
}
