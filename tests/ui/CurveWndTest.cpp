/*
 * Tests CCurveWnd, the curve editor laid over a placeholder widget in a host dialog, and its curve
 * files. The fixture creates the editor over a 256 × 100 placeholder, and SetPoints replaces the
 * points and calls Rebuild. Mouse tests drive presses, moves and releases through QTest, then
 * check the points, the 256-entry lookup against one built by a bare CCurveTable, and the scroll
 * notifications the host records. File tests save and load .wpr files and feed malformed bytes
 * built by CurveBytes, which must be refused while the curve stays unchanged.
 */
#include "platform/qt/WinConstants.h"
#include "platform/archive/CurveFile.h"
#include "ui/CurveWnd.h"

#include "PlaceholderHost.h"
#include "TempDir.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int kWidth = 256, kHeight = 100;

// Copies all 256 lookup entries so that two curves can be compared as vectors.
std::vector<std::uint8_t> LutOf(const CCurveTable& curve) { return {curve.GetLut(), curve.GetLut() + 256}; }

// Builds the reference lookup from a bare CCurveTable with the same points, so the editor's table
// can be checked against the plain spline.
std::vector<std::uint8_t> LutOfPoints(std::initializer_list<CurvePoint> points)
{
    CCurveTable curve;
    curve.ClearPoints();
    for (const CurvePoint& p : points)
        curve.AddPoint(p.x, p.y);
    curve.BuildLut();
    return LutOf(curve);
}

class CurveWndTest : public ::testing::Test {
protected:
    // The editor is created over the placeholder in the constructor, so each test starts with its
    // geometry and the identity curve.
    CurveWndTest() { curve.CreateOver(&host.dialog, host.placeholder); }

    void SetPoints(std::initializer_list<CurvePoint> points)
    {
        curve.ClearPoints();
        for (const CurvePoint& p : points)
            curve.AddPoint(p.x, p.y);
        curve.Rebuild();
    }

    // Members are built in declaration order and destroyed in reverse, so the host exists before
    // the editor and outlives it.
    PlaceholderHost host{kWidth, kHeight};
    CCurveWnd curve;
};

// Curve file bytes: a count, then as many (x, y) records as given.
std::vector<std::uint8_t> CurveBytes(std::int32_t count, const std::vector<double>& values)
{
    // The count is copied in host byte order and the doubles follow as raw 8-byte values. Nothing
    // ties the count to the number of values, which lets the cases below build mismatched files.
    std::vector<std::uint8_t> bytes(4);
    std::memcpy(bytes.data(), &count, 4);
    for (double v : values) {
        std::uint8_t b[8];
        std::memcpy(b, &v, 8);
        bytes.insert(bytes.end(), b, b + 8);
    }
    return bytes;
}

}  // namespace

TEST_F(CurveWndTest, SitsOverThePlaceholderWithTheIdentityCurve)
{
    EXPECT_EQ(curve.geometry(), host.placeholder->geometry());
    EXPECT_EQ(curve.Canvas().Width(), kWidth);
    EXPECT_EQ(curve.Canvas().Height(), kHeight);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(curve.GetLut()[i], i);
}

TEST_F(CurveWndTest, DraggingANewPointGivesTheSplineTableAndOneNotification)
{
    // y = 50 of a 100-pixel height is 0.5, so the press lands on the identity line at x = 0.5 and
    // inserts point 1 there.
    QTest::mousePress(&curve, Qt::LeftButton, {}, QPoint(128, 50));
    // The new point sits on the curve, so nothing changes until the mouse moves.
    ASSERT_EQ(curve.GetPoints().size(), 3u);
    EXPECT_EQ(curve.m_nSelected, 1);
    EXPECT_EQ(LutOf(curve), LutOfPoints({{0, 0}, {1, 1}}));
    EXPECT_TRUE(host.TakeScrolls().empty());

    // Moving to y = 20 gives 1 - 20/100 = 0.8, and x stays at 128/256 = 0.5. Entry 128 is then
    // 204, about 0.8 × 255, and the table must stay non-decreasing.
    QTest::mouseMove(&curve, QPoint(128, 20));
    QTest::mouseRelease(&curve, Qt::LeftButton, {}, QPoint(128, 20));
    EXPECT_DOUBLE_EQ(curve.GetPoints()[1].x, 0.5);
    EXPECT_DOUBLE_EQ(curve.GetPoints()[1].y, 0.8);
    EXPECT_EQ(LutOf(curve), LutOfPoints({{0, 0}, {0.5, 0.8}, {1, 1}}));
    EXPECT_EQ(curve.GetLut()[128], 204);
    EXPECT_EQ(curve.GetLut()[0], 0);
    EXPECT_EQ(curve.GetLut()[255], 255);
    for (int i = 1; i < 256; ++i)
        ASSERT_GE(curve.GetLut()[i], curve.GetLut()[i - 1]);

    // The release sends exactly one SB_ENDSCROLL with the editor as the sender, and it clears
    // dragging and selection.
    const auto scrolls = host.TakeScrolls();
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(std::get<0>(scrolls[0]), SB_ENDSCROLL);
    EXPECT_EQ(std::get<2>(scrolls[0]), &curve);
    EXPECT_FALSE(curve.m_bDragging);
    EXPECT_EQ(curve.m_nSelected, -1);
}

TEST_F(CurveWndTest, EndPointsMoveOnlyUpAndDownAndNeighboursKeepSevenPixels)
{
    SetPoints({{0, 0}, {0.3, 0.3}, {0.6, 0.6}, {1, 1}});
    // int(0.6 × 256) = 153 hits point 2. Dragging left to x = 10 stops at point 1's x plus 7
    // pixels, which is 0.3 + 7/256. y = 40 maps to 0.6, so y is unchanged.
    QTest::mousePress(&curve, Qt::LeftButton, {}, QPoint(int(0.6 * kWidth), 40));
    ASSERT_EQ(curve.m_nSelected, 2);
    QTest::mouseMove(&curve, QPoint(10, 40));
    QTest::mouseRelease(&curve, Qt::LeftButton, {}, QPoint(10, 40));
    EXPECT_DOUBLE_EQ(curve.GetPoints()[2].x, 0.3 + 7.0 / kWidth);
    EXPECT_DOUBLE_EQ(curve.GetPoints()[2].y, 0.6);

    // The press picks end point 0. Its x stays at 0 while moving to x = 60, and y = 300, below the
    // canvas, is clamped to 0.
    QTest::mousePress(&curve, Qt::LeftButton, {}, QPoint(0, 90));
    ASSERT_EQ(curve.m_nSelected, 0);
    QTest::mouseMove(&curve, QPoint(60, 300));
    QTest::mouseRelease(&curve, Qt::LeftButton, {}, QPoint(60, 300));
    EXPECT_DOUBLE_EQ(curve.GetPoints()[0].x, 0.0);
    EXPECT_DOUBLE_EQ(curve.GetPoints()[0].y, 0.0);  // clamped to the bottom
}

TEST_F(CurveWndTest, RightClickDeletesMiddlePointsOnly)
{
    SetPoints({{0, 0}, {0.5, 0.8}, {1, 1}});
    // Right clicks on the end points neither remove them nor notify. A right click on the middle
    // point removes it, which restores the straight line and sends one notification.
    QTest::mouseClick(&curve, Qt::RightButton, {}, QPoint(kWidth - 1, 10));
    QTest::mouseClick(&curve, Qt::RightButton, {}, QPoint(0, 10));
    EXPECT_EQ(curve.GetPoints().size(), 3u);
    EXPECT_TRUE(host.TakeScrolls().empty());

    QTest::mouseClick(&curve, Qt::RightButton, {}, QPoint(kWidth / 2, 10));
    EXPECT_EQ(curve.GetPoints().size(), 2u);
    EXPECT_EQ(LutOf(curve), LutOfPoints({{0, 0}, {1, 1}}));
    EXPECT_EQ(host.TakeScrolls().size(), 1u);
}

TEST_F(CurveWndTest, ANonEditableEditorIgnoresTheMouseAndShowsGrey)
{
    curve.SetEditable(false);
    QTest::mouseClick(&curve, Qt::LeftButton, {}, QPoint(100, 30));
    QTest::mouseClick(&curve, Qt::RightButton, {}, QPoint(100, 30));
    EXPECT_EQ(curve.GetPoints().size(), 2u);
    EXPECT_TRUE(host.TakeScrolls().empty());
    // The red area under the curve is desaturated towards grey.
    const std::uint32_t p = curve.Canvas().PixelFromBottom(200, 0);
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    EXPECT_LT(r - g, 60);
    EXPECT_EQ(g, b);
}

TEST_F(CurveWndTest, TheAreaUnderTheCurveIsTheCurveColourBlendedOverTheCheckerboard)
{
    // Column 200 reads entry 199: 78 rows from the bottom are under the curve. Cells are 32
    // pixels, then 33; cell (6, 0) and cell (6, 2) are dark (106), the red blend at alpha 160
    // turns 106 into (198, 39, 39).
    const auto rgb = [&](int x, int r) { return curve.Canvas().PixelFromBottom(x, r) & 0xFFFFFFu; };
    EXPECT_EQ(rgb(200, 0), (198u << 16) | (39u << 8) | 39u);
    EXPECT_EQ(rgb(200, 77), (198u << 16) | (39u << 8) | 39u);
    EXPECT_EQ(rgb(200, 78), (106u << 16) | (106u << 8) | 106u);
    EXPECT_EQ(rgb(196, 78), (114u << 16) | (114u << 8) | 114u);  // cell (5, 2)
}

TEST_F(CurveWndTest, CurveFilesRoundTripPointsAndTable)
{
    TempDir dir;
    SetPoints({{0, 0.1}, {0.25, 0.4}, {0.7, 0.65}, {1, 0.9}});
    const std::vector<std::uint8_t> lut = LutOf(curve);
    const QString path = QString::fromStdString(dir.File("curve.wpr"));
    // Four points are saved as a 4-byte count plus 16 bytes per point, which is 68 bytes.
    ASSERT_TRUE(curve.SaveCurve(path, LinkRule::kFollow));
    EXPECT_EQ(ReadFileBytes(dir.File("curve.wpr")).size(), 4u + 4 * 16);

    // The points are reset before loading, so the points and lookup checked next can only come
    // from the file.
    curve.ResetPoints();
    ASSERT_TRUE(curve.LoadCurve(path));
    ASSERT_EQ(curve.GetPoints().size(), 4u);
    EXPECT_DOUBLE_EQ(curve.GetPoints()[1].x, 0.25);
    EXPECT_DOUBLE_EQ(curve.GetPoints()[2].y, 0.65);
    EXPECT_EQ(LutOf(curve), lut);
}

TEST_F(CurveWndTest, HostileCurveFilesAreRejectedAndTheCurveStays)
{
    TempDir dir;
    SetPoints({{0, 0}, {0.5, 0.8}, {1, 1}});
    const std::vector<std::uint8_t> lut = LutOf(curve);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each case breaks the file format in the way its name says. After each refused load, the
    // three points and their lookup must be unchanged.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"short count", {2, 0}},
        {"one point", CurveBytes(1, {0, 0})},
        {"negative count", CurveBytes(-3, {0, 0, 1, 1})},
        {"huge count", CurveBytes(0x7FFFFFFF, {0, 0, 1, 1})},
        {"truncated", CurveBytes(3, {0, 0, 1, 1})},
        {"not a number", CurveBytes(2, {0, nan, 1, 1})},
        {"infinite", CurveBytes(2, {0, 0, std::numeric_limits<double>::infinity(), 1})},
        {"above one", CurveBytes(2, {0, 0, 1, 1.5})},
        {"below zero", CurveBytes(2, {-0.1, 0, 1, 1})},
        {"unsorted", CurveBytes(3, {0, 0, 0.8, 0.5, 0.4, 1})},
        {"trailing bytes", [] {
             auto bytes = CurveBytes(2, {0, 0, 1, 1});
             bytes.push_back(0);
             return bytes;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(dir.File("bad.wpr"), c.bytes);
        EXPECT_FALSE(curve.LoadCurve(QString::fromStdString(dir.File("bad.wpr"))));
        EXPECT_EQ(curve.GetPoints().size(), 3u);
        EXPECT_EQ(LutOf(curve), lut);
    }
    // A missing file cannot be loaded, and a path in a non-existent folder cannot be saved.
    EXPECT_FALSE(curve.LoadCurve(QString::fromStdString(dir.File("missing.wpr"))));
    EXPECT_FALSE(curve.SaveCurve(QString::fromStdString(dir.File("no/such/folder/x.wpr")), LinkRule::kFollow));
}

TEST(CurveCanvasTest, HueBackdropRunsThroughTheRainbowAlongX)
{
    // 360 columns give one degree of hue per column, as the checks at 0, 120 and 240 expect.
    const auto backdrop = CCurveCanvas::MakeHueBackdrop(360, 2, 0.0f);
    const auto at = [&](int x) { return backdrop[std::size_t(x)] & 0xFFFFFF; };
    // Lightness 250 and full saturation: hue 0 is a light red, 120 a light green, 240 a light blue.
    EXPECT_EQ(at(0), (255u << 16) | (99u << 8) | 99u);
    EXPECT_EQ(at(120), (99u << 16) | (255u << 8) | 99u);
    EXPECT_EQ(at(240), (99u << 16) | (99u << 8) | 255u);
}
