/*
 * Drives a CThumbnailGrid placed over the placeholder of a 208 x 100 dialog with synthetic mouse
 * events, wheel deltas and timer ticks, and checks its geometry, hit testing, notifications,
 * scrolling and painting. Each test builds the grid through Create, which renders it once, because
 * some expectations (painted cell counts, the spring-back) are read only after a paint. Clicks
 * reach the host as scroll notifications, which Notified drains while checking that each one
 * carries SB_ENDSCROLL and the grid as sender. Offsets are read from m_nScroll: 0 shows the top
 * row, and more negative values show lower rows.
 */
#include "platform/qt/ControlProperties.h"
#include "platform/qt/WinConstants.h"
#include "res/Resource.h"
#include "ui/SkinPalette.h"
#include "ui/ThumbnailGrid.h"

#include "PlaceholderHost.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// Cells of a 208-pixel grid with four columns are 50 x 37.
constexpr int kWidth = 208, kHeight = 100, kCell = 50, kRow = 37;

// The event sequence a real mouse produces, with the buttons it reports.
void Send(QWidget* widget, QEvent::Type type, QPoint at)
{
    // Presses, double-clicks and moves report the left button as held, and a release reports
    // nothing held, as a real mouse does once it lets go.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    // A move names no button as its cause, while a press, release or double-click names the left
    // one.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    // sendEvent delivers synchronously, so the grid's state can be checked on the very next line.
    QCoreApplication::sendEvent(widget, &event);
}

// The press and release land on the same point with no move between them, so the grid never sees a
// drag.
void Click(QWidget* widget, QPoint at)
{
    Send(widget, QEvent::MouseButtonPress, at);
    Send(widget, QEvent::MouseButtonRelease, at);
}

// This is the centre of a cell in the four-column layout at offset 0. For example, index 5 is
// column 1, row 1, which gives (75, 55).
QPoint CentreOf(int index) { return {(index % 4) * kCell + kCell / 2, (index / 4) * kRow + kRow / 2}; }

class ThumbnailGridTest : public ::testing::Test {
protected:
    // Items have no picture and the caption "item N". The grab makes the grid paint once before
    // the test looks at it.
    void Create(int items)
    {
        ASSERT_TRUE(grid.CreateOver(&host.dialog, host.placeholder));
        for (int i = 0; i < items; ++i)
            grid.AddItem(nullptr, QStringLiteral("item %1").arg(i), false);
        grid.grab();  // paints now
    }
    // The tests expect each call to return only the notifications since the previous one: after a
    // click on 5, the next double-click yields {2, 2}, not {5, 2, 2}.
    std::vector<int> Notified()
    {
        std::vector<int> indices;
        for (const auto& [code, value, sender] : host.TakeScrolls()) {
            EXPECT_EQ(code, SB_ENDSCROLL);
            EXPECT_EQ(sender, &grid);
            indices.push_back(value);
        }
        return indices;
    }

    PlaceholderHost host{kWidth, kHeight};
    CThumbnailGrid grid;
};

}  // namespace

TEST_F(ThumbnailGridTest, CellsAndPictureAreaFollowTheWidth)
{
    // The size before creation differs from the one the grid takes once it has the placeholder's
    // geometry.
    EXPECT_EQ(grid.GetThumbnailSize(), QSize(10, 10));
    Create(0);
    EXPECT_EQ(GetDlgCtrlID(&grid), IDC_CREATED_OVER);
    EXPECT_EQ(grid.geometry(), host.placeholder->geometry());
    EXPECT_EQ(grid.GetThumbnailSize(), QSize(42, 18));

    // A fitted picture fills the cell's width, or its height less the caption.
    CBitmapImage wide, tall;
    wide.Create(200, 50, 24);
    tall.Create(40, 80, 24);
    grid.AddItem(&wide, QStringLiteral("wide"), true);
    grid.AddItem(&tall, QStringLiteral("tall"), true);
    grid.grab();  // paints now
    // Create(0) added nothing, so only the two pictures count.
    EXPECT_EQ(grid.GetCount(), 2);
    EXPECT_EQ(grid.GetItemName(1), QStringLiteral("tall"));
    // An index past the end (2) or below zero gives an empty name rather than failing.
    EXPECT_EQ(grid.GetItemName(2), QString());
    EXPECT_EQ(grid.GetItemName(-1), QString());
}

TEST_F(ThumbnailGridTest, AClickNotifiesItsIndexOnceAndADoubleClickTwice)
{
    Create(6);
    Click(&grid, CentreOf(5));
    EXPECT_EQ(Notified(), std::vector<int>{5});
    EXPECT_FALSE(grid.m_bDoubleClick);

    Click(&grid, CentreOf(2));
    // Qt sends a double-click in place of the second press, so this press, release, double-click,
    // release order mirrors a real mouse.
    Send(&grid, QEvent::MouseButtonDblClick, CentreOf(2));
    Send(&grid, QEvent::MouseButtonRelease, CentreOf(2));
    EXPECT_EQ(Notified(), (std::vector<int>{2, 2}));
    EXPECT_TRUE(grid.m_bDoubleClick);
}

TEST_F(ThumbnailGridTest, PlacesWithoutAnItemAreNeverNotified)
{
    Create(6);
    // (CentreOf(7)) lies in row 1 past the sixth item, (205, 10) is right of the four 50-pixel
    // columns that end at 200, and (10, 79) is in row 2, whose first index, 8, is beyond the six
    // items.
    for (QPoint at : {CentreOf(7), QPoint(kWidth - 3, 10), QPoint(10, 2 * kRow + 5)}) {
        EXPECT_EQ(grid.HitTest(at.x(), at.y()), -1);
        Click(&grid, at);
        Send(&grid, QEvent::MouseButtonDblClick, at);
        Send(&grid, QEvent::MouseButtonRelease, at);
    }
    EXPECT_TRUE(Notified().empty());
    // An occupied cell still hits, so the -1 results above come from the places chosen.
    EXPECT_EQ(grid.HitTest(CentreOf(5).x(), CentreOf(5).y()), 5);
}

TEST_F(ThumbnailGridTest, HoverFollowsTheMouseWithoutAButton)
{
    Create(6);
    QMouseEvent move(QEvent::MouseMove, QPointF(CentreOf(3)), grid.mapToGlobal(QPointF(CentreOf(3))), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&grid, &move);
    EXPECT_EQ(grid.m_nHover, 3);
    EXPECT_TRUE(Notified().empty());
}

TEST_F(ThumbnailGridTest, DraggingScrollsInsteadOfClickingAndSpringsBack)
{
    Create(6);
    Send(&grid, QEvent::MouseButtonPress, {20, 20});
    // The move is 4 pixels from the press, below the drag threshold.
    Send(&grid, QEvent::MouseMove, {20, 24});  // under 5 pixels: still a click
    EXPECT_EQ(grid.m_nScroll, 0);
    Send(&grid, QEvent::MouseMove, {20, 26});
    Send(&grid, QEvent::MouseMove, {20, 80});
    // The offset follows the whole distance from the press point, including the pixels moved
    // before the drag began: 80 - 20 = 60, so the content sits 60 pixels below the top.
    EXPECT_EQ(grid.m_nScroll, 60);
    Send(&grid, QEvent::MouseButtonRelease, {20, 80});
    EXPECT_TRUE(Notified().empty());

    grid.grab();  // paints now
    EXPECT_TRUE(grid.IsSpringBackRunning());
    std::vector<int> offsets;
    // The cap of 20 ticks ends the loop even if the offset never reaches 0.
    while (grid.m_nScroll != 0 && offsets.size() < 20) {
        grid.OnTimer(1);
        // Each tick is expected to leave the spring-back stopped until the following paint, which
        // the grab supplies.
        EXPECT_FALSE(grid.IsSpringBackRunning());
        offsets.push_back(grid.m_nScroll);
        grid.grab();  // paints now
    }
    // Each tick shrinks the overshoot toward 0 (60, 42, 30, …) until it snaps to 0.
    EXPECT_EQ(offsets, (std::vector<int>{42, 30, 21, 15, 10, 7, 5, 0}));
    EXPECT_FALSE(grid.IsSpringBackRunning());
}

TEST_F(ThumbnailGridTest, TheWheelStepsTwentyPixelsWithinTheContent)
{
    Create(40);  // ten rows of 37 pixels in a client of 100: the lowest offset is -270
    EXPECT_EQ(grid.m_nMinScroll, kHeight - 10 * kRow);
    EXPECT_TRUE(grid.ScrollByWheel(0, -120, 0, 0));
    EXPECT_EQ(grid.m_nScroll, -20);
    // A zero delta moves nothing but still reports the wheel as handled.
    EXPECT_TRUE(grid.ScrollByWheel(0, 0, 0, 0));
    EXPECT_EQ(grid.m_nScroll, -20);
    EXPECT_TRUE(grid.ScrollByWheel(0, 240, 0, 0));
    // A positive delta past the top leaves the offset at 0.
    EXPECT_TRUE(grid.ScrollByWheel(0, 1, 0, 0));
    EXPECT_EQ(grid.m_nScroll, 0);
    // Twenty deltas of -1 reach -270 only if each moves more than 13 pixels, so even a tiny delta
    // takes a step.
    for (int i = 0; i < 20; ++i)
        grid.ScrollByWheel(0, -1, 0, 0);
    EXPECT_EQ(grid.m_nScroll, kHeight - 10 * kRow);
    grid.Destroy();
    // Once destroyed, the grid declines the wheel.
    EXPECT_FALSE(grid.ScrollByWheel(0, -120, 0, 0));
}

TEST_F(ThumbnailGridTest, FewItemsRestAtTheTop)
{
    Create(6);
    // The six items take two rows (74 pixels), which fit the 100-pixel client, so the test expects
    // the spring-back to return the offset to 0.
    grid.ScrollByWheel(0, -120, 0, 0);
    grid.grab();  // paints now
    for (int i = 0; i < 20 && grid.IsSpringBackRunning(); ++i) {
        grid.OnTimer(1);
        grid.grab();  // paints now
    }
    EXPECT_EQ(grid.m_nScroll, 0);
}

TEST_F(ThumbnailGridTest, SelectingAnItemBelowScrollsJustEnoughToShowItsRow)
{
    Create(40);
    grid.SelectItem(21);  // row 5 ends at 6 x 37 = 222
    // Bottom-aligning row 5 needs 100 - 222 = -122.
    EXPECT_EQ(grid.m_nScroll, kHeight - 6 * kRow);
    grid.SelectItem(1);
    EXPECT_EQ(grid.m_nScroll, 0);
}

TEST_F(ThumbnailGridTest, AThousandItemsPaintOnlyTheRowsInView)
{
    Create(1000);
    // This is 4 x (2 + 2) = 16 cells: two full rows plus a partial row at either edge.
    const int inView = 4 * (kHeight / kRow + 2);
    EXPECT_LE(grid.PaintedCellCount(), inView);
    EXPECT_GT(grid.PaintedCellCount(), 0);
    // 1000 items make 250 rows (9250 pixels), so -5000 lies within the scroll range.
    grid.m_nScroll = -5000;
    grid.grab();  // paints now
    EXPECT_LE(grid.PaintedCellCount(), inView);
    EXPECT_GT(grid.PaintedCellCount(), 0);
    Click(&grid, {75, 10});
    // Content y is 5000 + 10 = 5010, which is row 135; x 75 is column 1, so the click hits 4 x 135
    // + 1 = 541.
    EXPECT_EQ(Notified(), std::vector<int>{4 * ((5000 + 10) / kRow) + 1});
}

// Captions show an ampersand as the buttons do: "&&" once, a lone "&" as itself, never as an
// underline of the next letter; short names still drop folder, extension and underscores.
TEST_F(ThumbnailGridTest, CaptionsShowAmpersands)
{
    Create(0);
    const struct {
        const char* name;
        bool shortNames;
        const char* shown;
    } cases[] = {
        {"B&W", false, "B&W"},
        {"Pen && Ink", false, "Pen & Ink"},
        {"/presets/Rock_&&_Roll.krs", true, "Rock & Roll"},
    };
    for (const auto& c : cases) {
        // Emptying the list first keeps each case's item at index 0.
        grid.RemoveAll();
        grid.m_bShortNames = c.shortNames;
        grid.AddItem(nullptr, QString::fromUtf8(c.name), false);
        EXPECT_EQ(grid.GetItemCaption(0), QString::fromUtf8(c.shown)) << c.name;
    }
    // A caption past the end is empty.
    EXPECT_EQ(grid.GetItemCaption(1), QString());
}

// A list emptied under the mouse (Remove of its only item) shows its empty row unlit.
TEST_F(ThumbnailGridTest, AnEmptiedListHighlightsNoCell)
{
    Create(1);
    QMouseEvent move(QEvent::MouseMove, QPointF(CentreOf(0)), grid.mapToGlobal(QPointF(CentreOf(0))), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&grid, &move);
    // The hover is set on cell 0 before the list is emptied, so the test shows that a stale hover
    // lights nothing.
    ASSERT_EQ(grid.m_nHover, 0);
    for (int selected : {0, -1}) {
        grid.RemoveAll();
        grid.SelectItem(selected);
        const QImage painted = grid.grab().toImage();
        for (int cell = 0; cell < 4; ++cell) {
            const QColor at = painted.pixelColor(CentreOf(cell));
            // RGB composes the pixel into a COLORREF so that it compares with the palette
            // constant.
            EXPECT_EQ(RGB(at.red(), at.green(), at.blue()), SkinPalette::kPanel) << selected << " " << cell;
        }
    }
}
