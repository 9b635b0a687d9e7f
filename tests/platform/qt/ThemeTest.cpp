/*
 * Checks the theme at three levels: the colour tables that the command bars and docking panes lay
 * over the kit's defaults, the pane caption height rule, and the expand glyph built from a shade
 * table. It then checks the pixels CThemeStyle paints on real widgets, which are grabbed
 * offscreen. Most pixel checks compare colour with the alpha masked off, through Rgb and PixelAt,
 * and report failures as a position and channel triples through HasColor. ThemeRenderTest installs
 * CThemeStyle before each render test and restores Fusion after it, so tests outside the fixture
 * never draw with the theme.
 */
#include "platform/qt/CommandBarsTheme.h"
#include "platform/qt/DockingPaneTheme.h"
#include "platform/qt/ExpandGlyph.h"
#include "platform/qt/ThemeStyle.h"

#include "QtTestApp.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTabBar>
#include <QStyleOption>
#include <QStyleFactory>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {
// Masks away the alpha byte so that an expected colour matches a pixel whatever alpha the image
// stores.
QRgb Rgb(int r, int g, int b) { return qRgb(r, g, b) & RGB_MASK; }

QRgb PixelAt(const QImage& image, int x, int y) { return image.pixel(x, y) & RGB_MASK; }

::testing::AssertionResult HasColor(const QImage& image, int x, int y, QRgb expected)
{
    // Returns an AssertionResult instead of a bool, so a failed EXPECT_TRUE prints the position
    // and both colours as channel triples rather than just false.
    const QRgb got = PixelAt(image, x, y);
    if (got == (expected & RGB_MASK))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << qRed(got) << ", "
                                         << qGreen(got) << ", " << qBlue(got) << "), expected (" << qRed(expected)
                                         << ", " << qGreen(expected) << ", " << qBlue(expected) << ")";
}
}  // namespace

// Each row pairs an entry index with what each theme's GetColor must return. The cases are: a
// value both themes set, an override in one theme with the kit's value in the other, the kit value
// in both, or, for an index past the table, the index itself used as the colour.
TEST(ThemeColorsTest, BarsAndPanesSetTheirOwnEntriesOverTheKitDefaults)
{
    // The kit is the reference: rows expecting no override read the default from it, so the test
    // does not depend on the kit's own numbers.
    const XtColorManager kit;
    const CCommandBarsTheme bars;
    const CDockingPaneTheme panes;
    const struct {
        int index;
        COLORREF bars;
        COLORREF panes;
    } cases[] = {
        {12, RGB(102, 107, 121), kit.GetColor(12)},   // bars only
        {31, RGB(85, 152, 233), RGB(85, 152, 233)},   // shared
        {40, RGB(174, 176, 189), RGB(204, 206, 210)}, // panes' lighter inactive caption text
        {46, RGB(255, 255, 255), kit.GetColor(46)},
        {51, RGB(132, 137, 150), RGB(74, 78, 91)},
        {52, RGB(80, 85, 100), kit.GetColor(52)},
        {56, RGB(189, 211, 247), kit.GetColor(56)},
        {0, kit.GetColor(0), kit.GetColor(0)},        // untouched
        {57, 57, 57},                                 // beyond the table: the index itself
    };
    // Both themes are checked on every row, so an override that leaks from one theme into the
    // other fails as well.
    for (const auto& c : cases) {
        EXPECT_EQ(bars.GetColor(c.index), c.bars) << "bars entry " << c.index;
        EXPECT_EQ(panes.GetColor(c.index), c.panes) << "panes entry " << c.index;
    }
}

// The chosen points pin the rule: 13, 17 and 18 all stay at 20 and 19 gives 21, so growth starts
// just past 18.
TEST(ThemeColorsTest, CaptionHeightGrowsOnlyForLargeText)
{
    EXPECT_EQ(CDockingPaneTheme::CaptionHeight(13), 20);
    EXPECT_EQ(CDockingPaneTheme::CaptionHeight(17), 20);
    EXPECT_EQ(CDockingPaneTheme::CaptionHeight(18), 20);
    EXPECT_EQ(CDockingPaneTheme::CaptionHeight(19), 21);
}

TEST(ExpandGlyphTest, MaskWhereTheShadeIs255AndTruncatedBlendsElsewhere)
{
    TestApplication();
    const QImage glyph = BuildExpandGlyph(RGB(129, 169, 226), RGB(227, 239, 254));
    // ASSERT so that the pixel reads below stay inside the image.
    ASSERT_EQ(glyph.size(), QSize(16, 16));
    // Shades 255 (corner), 0, 234 and 252; the blends truncate towards zero, not down.
    EXPECT_TRUE(HasColor(glyph, 0, 0, Rgb(0, 255, 0)));
    EXPECT_TRUE(HasColor(glyph, 15, 15, Rgb(0, 255, 0)));
    // The expected blends match the first colour moved towards the second by the shade. For the
    // red channel at (4,0): 129 + (227 − 129) × 234 / 255 = 218.9, kept as 218.
    EXPECT_TRUE(HasColor(glyph, 13, 12, Rgb(129, 169, 226)));
    EXPECT_TRUE(HasColor(glyph, 4, 0, Rgb(218, 233, 251)));
    EXPECT_TRUE(HasColor(glyph, 11, 0, Rgb(225, 238, 253)));

    // Every shade-255 pixel must become transparent and no other: the count of alpha-0 pixels has
    // to equal the count of 255 entries in ExpandGlyphShades.
    const QImage masked = MaskedExpandGlyph(RGB(129, 169, 226), RGB(227, 239, 254));
    int transparent = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            transparent += qAlpha(masked.pixel(x, y)) == 0;
    int maskShades = 0;
    for (std::uint8_t f : ExpandGlyphShades())
        maskShades += f == 255;
    EXPECT_EQ(transparent, maskShades);
    // Blended pixels keep their colour at full alpha; qRgb sets alpha to 255, and this comparison
    // is not masked.
    EXPECT_EQ(masked.pixel(4, 0), qRgb(218, 233, 251));
}

// The program's bars and a pane under the theme, grabbed offscreen.
class ThemeRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        // QApplication takes ownership of the style, and widgets created afterwards in the test
        // are drawn with it.
        QApplication::setStyle(new CThemeStyle);
    }
    // Putting Fusion back makes QApplication destroy the theme style, so later tests render
    // without the theme.
    void TearDown() override { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }
};

TEST_F(ThemeRenderTest, BarsStatusBarAndPaneCaptionTakeTheThemeColours)
{
    QMainWindow window;
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("Open"));
    QToolBar* bar = window.addToolBar(QStringLiteral("Standard"));
    bar->addAction(QStringLiteral("A"));
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    auto* pane = new QDockWidget(QStringLiteral("Quick Steps"), &window);
    pane->setWidget(new QWidget);
    window.addDockWidget(Qt::RightDockWidgetArea, pane);
    window.resize(640, 400);
    // Showing the window and processing events lets layout and polish run, so the geometries read
    // below match what grab renders.
    window.show();
    QApplication::processEvents();
    const QImage shot = window.grab().toImage();

    const QRect menuBar = window.menuBar()->geometry();
    // The sample is taken near the bar's right end, away from the File title, so it reads plain
    // background.
    EXPECT_TRUE(HasColor(shot, menuBar.right() - 3, menuBar.center().y(), Rgb(80, 85, 100)));

    const QRect status = window.statusBar()->geometry();
    EXPECT_TRUE(HasColor(shot, status.center().x(), status.top() + 2, Rgb(97, 104, 121)));

    const QRect tools = bar->geometry();
    EXPECT_TRUE(HasColor(shot, tools.left() + 1, tools.center().y(), Rgb(80, 85, 100)));      // start margin
    EXPECT_TRUE(HasColor(shot, tools.right() - 4, tools.center().y(), Rgb(132, 137, 150)));   // face
    EXPECT_TRUE(HasColor(shot, tools.left() + 3, tools.top() + 1, Rgb(80, 85, 100)));         // clipped corner
    EXPECT_TRUE(HasColor(shot, tools.left() + 10, tools.bottom() - 1, Rgb(59, 59, 59)));      // far-edge line
    // Counts dark gripper pixels in the toolbar's first 12 columns. Dots are drawn as 2 x 2
    // squares, so whole dots always give a multiple of 4, and a clipped dot breaks that.
    int gripperDark = 0;
    for (int y = tools.top(); y <= tools.bottom(); ++y)
        for (int x = tools.left(); x < tools.left() + 12; ++x)
            gripperDark += PixelAt(shot, x, y) == Rgb(39, 65, 118);
    EXPECT_GT(gripperDark, 0);
    EXPECT_EQ(gripperDark % 4, 0);  // whole 2 x 2 dots

    const QSizeGrip* grip = window.statusBar()->findChild<QSizeGrip*>();
    ASSERT_NE(grip, nullptr);
    const QRect gripRect(grip->mapTo(&window, QPoint(0, 0)), grip->size());
    // In the grip's right column, the row two above the bottom is dark and the row just above the
    // bottom has the status bar colour.
    EXPECT_TRUE(HasColor(shot, gripRect.right(), gripRect.bottom() - 2, Rgb(19, 20, 23)));
    EXPECT_TRUE(HasColor(shot, gripRect.right(), gripRect.bottom() - 1, Rgb(97, 104, 121)));

    const QPoint caption = pane->geometry().topLeft();
    const int right = pane->geometry().right();
    // From the pane's top-left corner, the outer pixel is dark and the next two pixels down the
    // diagonal carry the frame colour.
    EXPECT_TRUE(HasColor(shot, caption.x(), caption.y(), Rgb(19, 20, 23)));
    EXPECT_TRUE(HasColor(shot, caption.x() + 1, caption.y() + 1, Rgb(80, 85, 100)));
    EXPECT_TRUE(HasColor(shot, caption.x() + 2, caption.y() + 2, Rgb(80, 85, 100)));
    EXPECT_TRUE(HasColor(shot, right - 45, caption.y() + 3, Rgb(132, 137, 150)));  // gradient's first row
    EXPECT_EQ(pane->widget()->geometry().top(), 20);                                 // caption height

    // The close button carries the theme's white X.
    QStyleOptionDockWidget option;
    // Builds the option the style would see for a 20-pixel caption. This lets subElementRect
    // return the close button's rect, which is then shifted by the pane's corner onto the grab.
    option.initFrom(pane);
    option.rect = QRect(0, 0, pane->width(), 20);
    option.closable = true;
    const QRect close = window.style()->subElementRect(QStyle::SE_DockWidgetCloseButton, &option, pane)
                            .translated(caption);
    // The button ends five pixels in from the pane's right edge.
    EXPECT_EQ(close.right(), right - 5);
    int white = 0;
    for (int y = close.top(); y <= close.bottom(); ++y)
        for (int x = close.left(); x <= close.right(); ++x)
            white += PixelAt(shot, x, y) == Rgb(255, 255, 255);
    EXPECT_EQ(white, 26);  // two 7-pixel diagonals, twice, sharing their middle pixels
}

TEST_F(ThemeRenderTest, OpenMenuHasFrameBandSeparatorAndHighlight)
{
    QMenu menu;
    QAction* first = menu.addAction(QStringLiteral("Load HDR File..."));
    QAction* separator = menu.addSeparator();
    menu.addAction(QStringLiteral("Exit"));
    // setActiveAction highlights the first item, so its highlight can be sampled in the grab.
    menu.popup(QPoint(0, 0));
    menu.setActiveAction(first);
    QApplication::processEvents();
    const QImage shot = menu.grab().toImage();

    EXPECT_TRUE(HasColor(shot, 0, 0, Rgb(19, 20, 23)));                           // outer frame
    EXPECT_TRUE(HasColor(shot, menu.width() - 2, menu.height() - 2, Rgb(80, 85, 100)));  // inner frame

    const QRect line = menu.actionGeometry(separator);
    // One row above the separator's middle holds the dark line, and the light line sits at y + 1.
    const int y = line.top() + line.height() / 2 - 1;
    EXPECT_TRUE(HasColor(shot, 8, y, Rgb(102, 107, 121)));                        // icon band
    EXPECT_TRUE(HasColor(shot, CThemeStyle::kMenuIconColumn + 1, y, Rgb(19, 20, 23)));
    EXPECT_TRUE(HasColor(shot, CThemeStyle::kMenuIconColumn + 1, y + 1, Rgb(97, 104, 121)));
    EXPECT_TRUE(HasColor(shot, menu.width() - 6, y - 2, Rgb(80, 85, 100)));       // face

    const QRect item = menu.actionGeometry(first);
    // Inside the highlighted item near its right end the fill shows; the middle of its top edge
    // shows the dark border.
    EXPECT_TRUE(HasColor(shot, item.right() - 4, item.center().y(), Rgb(85, 152, 233)));
    EXPECT_TRUE(HasColor(shot, item.center().x(), item.top(), Rgb(19, 20, 23)));
    EXPECT_TRUE(HasColor(shot, item.left(), item.top(), Rgb(80, 85, 100)));      // rounded corner
}

TEST_F(ThemeRenderTest, PanesSharingAPlaceGetThemedTabs)
{
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    auto* first = new QDockWidget(QStringLiteral("Quick Steps"), &window);
    auto* second = new QDockWidget(QStringLiteral("Quick Help"), &window);
    first->setWidget(new QWidget);
    second->setWidget(new QWidget);
    window.addDockWidget(Qt::RightDockWidgetArea, first);
    window.tabifyDockWidget(first, second);
    window.resize(500, 300);
    window.show();
    QApplication::processEvents();
    const QImage shot = window.grab().toImage();

    // Tabifying makes QMainWindow create a tab bar, and with a single pair of panes the first one
    // found is theirs.
    QTabBar* tabs = window.findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    const int selected = tabs->currentIndex();
    const QRect on = tabs->tabRect(selected).translated(tabs->mapTo(&window, QPoint(0, 0)));
    // With two tabs, 1 − selected is always the other tab.
    const QRect off = tabs->tabRect(1 - selected).translated(tabs->mapTo(&window, QPoint(0, 0)));
    EXPECT_TRUE(HasColor(shot, on.left() + 1, on.top() + 1, Rgb(10, 36, 106)));
    EXPECT_TRUE(HasColor(shot, off.left(), off.center().y(), Rgb(212, 208, 200)));
}

// Calls drawPrimitive directly on a 20 x 20 image pre-filled with a colour no case expects. For
// the plain state, centre and edge still holding that colour prove the style painted nothing.
TEST_F(ThemeRenderTest, ToolbarButtonsShowHotPressedAndCheckedStates)
{
    QToolBar bar;
    auto* button = new QToolButton(&bar);
    const QRgb untouched = Rgb(1, 2, 3);
    const struct {
        QStyle::State state;
        QRgb face, frame;
    } cases[] = {
        {QStyle::State_MouseOver, Rgb(124, 191, 255), Rgb(0, 0, 128)},
        {QStyle::State_Sunken, Rgb(85, 152, 233), Rgb(0, 0, 128)},
        {QStyle::State_On | QStyle::State_MouseOver, Rgb(85, 152, 233), Rgb(0, 0, 128)},
        {QStyle::State_On, Rgb(158, 190, 245), Rgb(0, 0, 128)},
        {QStyle::State_None, untouched, untouched},
    };
    for (const auto& c : cases) {
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(untouched);
        QStyleOptionToolButton option;
        option.rect = QRect(0, 0, 20, 20);
        // State_Enabled is added to every case, so only the listed flags differ between rows.
        option.state = c.state | QStyle::State_Enabled;
        QPainter painter(&image);
        QApplication::style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, button);
        painter.end();
        // The centre reads the face colour and the top edge the frame; checked-and-hovered shares
        // the pressed face.
        EXPECT_TRUE(HasColor(image, 10, 10, c.face)) << "state " << c.state;
        EXPECT_TRUE(HasColor(image, 10, 0, c.frame)) << "state " << c.state;
    }
}
