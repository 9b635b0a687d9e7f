/*
 * Checks that the Qt-backed COffscreenDC follows GDI pixel conventions. Lines leave out their end
 * point, rectangles leave out their right and bottom edges, and frames stay inside the rectangle.
 * Clips are saved and restored, and text is centred and measured. The tests also cover the
 * truncated colour mix and clip handling of FillGradientRect, and where CDcKitCanvas places 32-bit
 * blocks. Each test paints through Render onto an RGB32 image filled with kBack, then reads pixels
 * back as COLORREF, so an untouched pixel compares equal to kBack.
 */
#include "platform/qt/DcKitCanvas.h"
#include "platform/qt/FillGradientRect.h"
#include "platform/qt/OffscreenDC.h"
#include "platform/qt/XtDraw.h"

#include "QtTestApp.h"

#include <gtest/gtest.h>

namespace {
constexpr COLORREF kBack = RGB(10, 20, 30);
constexpr COLORREF kInk = RGB(200, 100, 50);

QImage Blank(int w = 20, int h = 20)
{
    TestApplication();
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(10, 20, 30));
    return image;
}

COLORREF At(const QImage& image, int x, int y) { return ColorRefFromColor(image.pixelColor(x, y)); }

// Paints with the background filled first, so untouched pixels read kBack.
template <typename Paint>
QImage Render(Paint paint, int w = 20, int h = 20)
{
    // The DC lives only in the inner block, so it is destroyed before the image is returned.
    QImage image = Blank(w, h);
    {
        COffscreenDC dc(&image);
        dc.FillSolidRect(CRect(0, 0, w, h), kBack);
        paint(dc);
    }
    return image;
}
}  // namespace

TEST(DcTest, LineToExcludesItsEndPoint)
{
    const QImage image = Render([](CDC& dc) {
        dc.SetPenColor(kInk);
        dc.MoveTo(2, 2);
        dc.LineTo(8, 2);  // horizontal
        dc.MoveTo(2, 5);
        dc.LineTo(2, 9);  // vertical
        dc.MoveTo(10, 10);
        dc.LineTo(14, 14);  // diagonal
        dc.MoveTo(18, 18);
        dc.LineTo(15, 18);  // right to left
    });
    // Start points are inked and end points are not. The horizontal line covers x 2 to 7, and the
    // right-to-left one covers x 18 down to 16.
    EXPECT_EQ(At(image, 2, 2), kInk);
    EXPECT_EQ(At(image, 7, 2), kInk);
    EXPECT_EQ(At(image, 8, 2), kBack);
    EXPECT_EQ(At(image, 2, 8), kInk);
    EXPECT_EQ(At(image, 2, 9), kBack);
    EXPECT_EQ(At(image, 13, 13), kInk);
    EXPECT_EQ(At(image, 14, 14), kBack);
    EXPECT_EQ(At(image, 18, 18), kInk);
    EXPECT_EQ(At(image, 16, 18), kInk);
    EXPECT_EQ(At(image, 15, 18), kBack);
}

TEST(DcTest, RectanglesExcludeRightAndBottomAndFramesStayInside)
{
    const QImage image = Render([](CDC& dc) {
        dc.FillSolidRect(CRect(1, 1, 4, 4), kInk);
        dc.FrameRect(CRect(6, 6, 12, 10), kInk);
    });
    EXPECT_EQ(At(image, 3, 3), kInk);
    EXPECT_EQ(At(image, 4, 3), kBack);
    EXPECT_EQ(At(image, 3, 4), kBack);
    // FrameRect(6, 6, 12, 10) inks an outer ring from 6 to 11 across and 6 to 9 down. Column 12 is
    // outside, and the middle pixel (8, 8) stays clear.
    EXPECT_EQ(At(image, 6, 6), kInk);
    EXPECT_EQ(At(image, 11, 9), kInk);
    EXPECT_EQ(At(image, 12, 9), kBack);
    EXPECT_EQ(At(image, 8, 8), kBack);  // hollow
}

TEST(DcTest, ClipCornersLeavesTheFourCornerPixels)
{
    const QImage image = Render([](CDC& dc) {
        dc.SaveDC();
        XtClipCorners(&dc, 2, 2, 10, 8);
        dc.FillSolidRect(CRect(2, 2, 10, 9), kInk);
        dc.RestoreDC(-1);
        dc.FillSolidRect(CRect(15, 15, 16, 16), kInk);  // clip restored
    });
    // The four corners of the area from 2 to 9 across and 2 to 7 down stay clear, and so do the
    // two ends of row 8 below it. The neighbours of a corner and the middle of row 8 are inked.
    for (auto [x, y] : {std::pair{2, 2}, {9, 2}, {2, 7}, {9, 7}, {2, 8}, {9, 8}})
        EXPECT_EQ(At(image, x, y), kBack) << x << "," << y;
    EXPECT_EQ(At(image, 3, 2), kInk);
    EXPECT_EQ(At(image, 2, 3), kInk);
    EXPECT_EQ(At(image, 5, 8), kInk);  // the row below keeps its middle
    EXPECT_EQ(At(image, 15, 15), kInk);
}

TEST(DcTest, OffscreenRectangleDrawsInTargetCoordinates)
{
    QImage image = Blank();
    const CRect area(5, 5, 15, 15);
    {
        // Drawing coordinates are those of the whole image, and the area confines painting to 5
        // through 14 in both directions.
        COffscreenDC dc(&image, &area);
        dc.FillSolidRect(CRect(0, 0, 20, 20), kInk);
        dc.SetPixel(6, 7, RGB(1, 2, 3));
    }
    EXPECT_EQ(At(image, 4, 4), kBack);
    EXPECT_EQ(At(image, 5, 5), kInk);
    EXPECT_EQ(At(image, 6, 7), RGB(1, 2, 3));
    EXPECT_EQ(At(image, 15, 15), kBack);
}

TEST(DcTest, CenteredSingleLineTextSitsInTheMiddle)
{
    const QImage image = Render(
        [](CDC& dc) {
            CRect box(0, 0, 100, 30);
            dc.SetTextColor(RGB(255, 255, 255));
            dc.SetBkMode(TRANSPARENT);
            dc.DrawText(QStringLiteral("Wide"), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        },
        100, 30);
    // These are the bounds of every pixel that differs from kBack, which is the drawn text.
    int minX = 100, maxX = -1, minY = 30, maxY = -1;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x)
            if (At(image, x, y) != kBack) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0) << "no text drawn";
    EXPECT_NEAR((minX + maxX) / 2.0, 50.0, 3.0);
    EXPECT_NEAR((minY + maxY) / 2.0, 15.0, 3.0);
}

TEST(DcTest, CalcRectMeasuresWithoutDrawing)
{
    CRect box(10, 10, 40, 100);
    const QImage image = Render([&box](CDC& dc) {
        dc.DrawText(QStringLiteral("several words that wrap"), &box, DT_CALCRECT | DT_WORDBREAK);
    });
    EXPECT_EQ(box.left, 10);
    // With DT_CALCRECT, DrawText only writes the needed size into box. The wrapped text must need
    // more than one line's height.
    EXPECT_LE(box.Width(), 30 + 20);  // one long word may stick out, as with GDI
    EXPECT_GT(box.Height(), 2 * QFontMetrics(QApplication::font()).height() - 1);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(At(image, x, y), kBack);
}

TEST(FillGradientRectTest, VerticalRowsFollowTheTruncatedMix)
{
    const COLORREF top = RGB(53, 59, 73);
    const COLORREF bottom = RGB(80, 85, 100);
    const QImage image = Render([&](CDC& dc) {
        const CRect band(0, 3, 20, 10);
        FillGradientRect(&dc, &band, top, bottom, false);
    });
    EXPECT_EQ(At(image, 5, 2), kBack);
    EXPECT_EQ(At(image, 5, 3), top);
    // Row r uses t = 1 - r/7, truncated for each channel. Row 3 gives a red of 53 x 4/7 + 80 x 3/7
    // = 64.57, so 64.
    for (int row = 0; row < 7; ++row) {
        const float t = 1.0f - static_cast<float>(row) / 7.0f;
        const COLORREF expected =
            RGB(static_cast<int>(t * 53 + (1 - t) * 80), static_cast<int>(t * 59 + (1 - t) * 85),
                static_cast<int>(t * 73 + (1 - t) * 100));
        EXPECT_EQ(At(image, 19, 3 + row), expected) << row;
    }
    EXPECT_EQ(At(image, 5, 10), kBack);
}

TEST(FillGradientRectTest, HorizontalKeepsToTheClipAndEqualColoursFillSolid)
{
    const QImage image = Render([](CDC& dc) {
        // The clip allows x 0 to 4 only. Pixel 4 has the colour GradientColorAt gives for position
        // 4 of 20, and x 5 stays kBack.
        dc.IntersectClipRect(CRect(0, 0, 5, 20));
        const CRect wide(0, 0, 20, 5);
        FillGradientRect(&dc, &wide, RGB(0, 0, 0), RGB(200, 200, 200), true);
        dc.ResetClip();
        const CRect solid(0, 10, 20, 12);
        FillGradientRect(&dc, &solid, kInk, kInk, true);
        // The checks on (5, 0) and (19, 11) imply that this call with no rectangle leaves those
        // pixels as they were.
        FillGradientRect(&dc, nullptr, kInk, kBack, true);
    });
    EXPECT_EQ(At(image, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(At(image, 4, 0), GradientColorAt(4, 20, RGB(0, 0, 0), RGB(200, 200, 200)));
    EXPECT_EQ(At(image, 5, 0), kBack);
    EXPECT_EQ(At(image, 19, 11), kInk);
}

TEST(DcKitCanvasTest, KitBlocksLandAtTheirPlaceInsideTheClip)
{
    // Rows are three uint32 apart, and the first two of each row are ARGB pixels.
    const std::uint32_t block[] = {0xFFFF0000u, 0xFF00FF00u, 0xDEADBEEFu,  // third pixel is stride padding
                                   0xFF0000FFu, 0xFFFFFFFFu, 0xDEADBEEFu};
    const QImage image = Render([&block](CDC& dc) {
        dc.ExcludeClipRect(CRect(6, 6, 7, 7));
        CDcKitCanvas canvas(dc);
        // Stride 3 puts the second row (blue, white) at y 6. The excluded pixel (6, 6) keeps
        // kBack.
        canvas.DrawRgb32(5, 5, block, 2, 2, 3);
        canvas.DrawRgb32(0, 0, block, 2, 2, 1);  // stride shorter than a row: refused
    });
    EXPECT_EQ(At(image, 5, 5), RGB(255, 0, 0));
    EXPECT_EQ(At(image, 6, 5), RGB(0, 255, 0));
    EXPECT_EQ(At(image, 5, 6), RGB(0, 0, 255));
    EXPECT_EQ(At(image, 6, 6), kBack) << "clipped";
    EXPECT_EQ(At(image, 7, 5), kBack);
    EXPECT_EQ(At(image, 0, 0), kBack);
}
