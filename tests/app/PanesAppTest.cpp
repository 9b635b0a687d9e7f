/*
 * Tests the docked panes of the main window: that they are built when the frame first shows, that
 * the slice preview's navigator rectangle follows and drives the view's scroll, and that the panes
 * keep their old previews after a cancelled refresh until new copies exist. The fixture starts the
 * application on a test HDR file and then sizes and shows the frame. TearDown runs only when an
 * application was started; it closes the frame and exits the instance before the base teardown
 * runs. Each test writes its picture into the fixture's temporary folder first.
 */
#include "AppTestSupport.h"
#include "app/FileSettingsDlg.h"
#include "app/MainFrame.h"
#include "app/QuickStepsDlg.h"
#include "app/TonalithApp.h"
#include "app/TonalithDoc.h"
#include "app/TonalithView.h"
#include "platform/base/ProgressPulse.h"
#include "platform/qt/LongWork.h"
#include "res/Resource.h"
#include "ui/TaskProgressDlg.h"

#include <QDockWidget>
#include <QMouseEvent>
#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <vector>

namespace {

// Copies the whole pixel buffer, sized from width, height and bit depth, so that tests compare
// content and not pointers. An image with no pixels gives an empty vector, which the tests read as
// "no preview".
std::vector<std::uint8_t> PixelsOf(const CBitmapImage& image)
{
    const std::uint8_t* pixels = image.GetPixels();
    if (!pixels)
        return {};
    return {pixels, pixels + CBitmapImage::GetBufferSize(image.GetWidth(), image.GetHeight(), image.GetBits())};
}

class PanesAppTest : public AppTestBase {
protected:
    class App : public CTonalithApp {
    protected:
        // Left empty, so the application under test installs no message box handler of its own.
        void InstallMessageBoxHandler() override {}
    };

    void Start(const std::string& file)
    {
        m_app = std::make_unique<App>();
        ASSERT_TRUE(m_app->InitInstance({QStringLiteral("halvora-hdr"), QString::fromStdString(file)}));
        Frame()->resize(1000, 800);
        Frame()->show();
    }
    // Closes the frame before ExitInstance, so the windows go away while the application still
    // exists.
    void TearDown() override
    {
        if (m_app) {
            Frame()->close();
            m_app->ExitInstance(0);
            m_app.reset();
        }
        AppTestBase::TearDown();
    }

    CMainFrame* Frame() { return m_app->GetMainFrame(); }
    CTonalithDoc* Doc() { return m_app->GetDocument(); }
    CFileSettingsDlg* Settings() { return Frame()->GetFileSettingsDlg(); }

    std::unique_ptr<App> m_app;
};

// Does not call Start, so it can check the panes between InitInstance and the first show.
TEST_F(PanesAppTest, FilePropertiesIsBuiltAtItsFirstShow)
{
    WriteTestHdr(m_dir.File("a.hdr"), 300, 200, 1);
    m_app = std::make_unique<App>();
    ASSERT_TRUE(m_app->InitInstance({QStringLiteral("halvora-hdr"), QString::fromStdString(m_dir.File("a.hdr"))}));
    // Before the window shows, the panes only hold the document.
    ASSERT_FALSE(Settings()->IsWindowCreated());
    EXPECT_EQ(Settings()->GetDocument(), Doc());
    EXPECT_FALSE(Doc()->m_toneCopy.HasData());

    Frame()->resize(1000, 800);
    Frame()->show();
    EXPECT_TRUE(Frame()->GetQuickStepsDlg()->IsWindowCreated());
    EXPECT_EQ(Frame()->GetQuickStepsDlg()->GetDocument(), Doc());
    ASSERT_TRUE(Settings()->IsWindowCreated());
    EXPECT_TRUE(Settings()->isVisible());
    EXPECT_TRUE(Settings()->m_tonePreview.m_image.HasPixels());
    // The whole pane stays reachable when the dock is smaller than the dialog.
    EXPECT_GE(Settings()->width(), Settings()->minimumWidth());
    EXPECT_GE(Settings()->height(), Settings()->minimumHeight());
}

TEST_F(PanesAppTest, NavigatorPansTheViewAndFollowsIt)
{
    WriteTestHdr(m_dir.File("big.hdr"), 1600, 1000, 2);
    Start(m_dir.File("big.hdr"));
    CTonalithView* view = Frame()->GetView();
    CImagePreviewStatic& preview = Settings()->m_slicePreview;
    ASSERT_GT(view->MarginX(), 0);
    ASSERT_GT(view->MarginY(), 0);

    // Scrolling the view moves the frame.
    view->horizontalScrollBar()->setValue(-view->MarginX());
    const CRect left = preview.m_rcNavigator;
    EXPECT_EQ(left.left, 0);
    view->horizontalScrollBar()->setValue(view->MarginX());
    const CRect right = preview.m_rcNavigator;
    EXPECT_GT(right.left, left.left);
    const CRect& visible = Doc()->m_rcVisible;
    const int pw = preview.m_image.GetWidth();
    // The frame's horizontal edges scale the visible rectangle from the 1600-pixel picture to the
    // preview width. For example, with pw = 160 and visible.left = 800, the frame's left edge is
    // 160 * 800 / 1600 = 80.
    EXPECT_EQ(right.left, pw * visible.left / 1600);
    EXPECT_EQ(right.right, pw * visible.right / 1600);

    // Pressing on the preview's top-left corner pans the view there; the release refreshes.
    const QPoint origin((preview.width() - pw) / 2, (preview.height() - preview.m_image.GetHeight()) / 2);
    QMouseEvent press(QEvent::MouseButtonPress, origin, preview.mapToGlobal(origin), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(&preview, &press);
    // The top-left corner maps to the most negative scroll, which is minus the margin on each
    // axis.
    EXPECT_EQ(view->m_nScrollX, -view->MarginX());
    EXPECT_EQ(view->m_nScrollY, -view->MarginY());
    EXPECT_EQ(preview.m_rcNavigator.left, 0);
    EXPECT_EQ(preview.m_rcNavigator.top, 0);
    const QPoint middle = origin + QPoint(pw / 2, preview.m_image.GetHeight() / 2);
    QMouseEvent move(QEvent::MouseMove, middle, preview.mapToGlobal(middle), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&preview, &move);
    // Dragging to the image's centre centres the view, which is scroll 0 on both axes.
    EXPECT_EQ(view->m_nScrollX, 0);
    EXPECT_EQ(view->m_nScrollY, 0);
    QMouseEvent release(QEvent::MouseButtonRelease, middle, preview.mapToGlobal(middle), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(&preview, &release);
    EXPECT_FALSE(preview.m_bDragging);
    // After the release, the scroll bar agrees with the view's own scroll position.
    EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
}

}  // namespace

// Cancel in "Please Wait... updating data" spares the wait for the panes' reduced copies. They are
// made once the new picture is on the screen, in bands the windows repaint between, and the panes
// show the copies they had until then: never an empty preview, never a frozen window.
TEST_F(PanesAppTest, AfterTheUpdatingWindowsCancelThePanesKeepTheirCopiesUntilTheNewOnesAreMade)
{
    WriteTestHdr(m_dir.File("a.hdr"), 300, 200, 1);
    Start(m_dir.File("a.hdr"));
    QApplication::processEvents();
    CImagePreviewStatic& slice = Settings()->m_slicePreview;
    CImagePreviewStatic& tone = Settings()->m_tonePreview;
    const std::vector<std::uint8_t> oldSlice = PixelsOf(slice.m_image);
    const std::vector<std::uint8_t> oldTone = PixelsOf(tone.m_image);
    ASSERT_FALSE(oldSlice.empty());

    // Changes the HDR data in place with another seed and does not refresh the previews.
    FillTestImage(Doc()->m_hdr, 300, 200, 2);  // as the Tone Mapping dialog leaves it
    bool refreshing = true;
    int pumpsAfterRefresh = 0;
    bool panesKeptTheirCopies = true;
    // A band length of 4 splits the reduced copies into many bands, so the pump hook runs several
    // times after the refresh.
    SetPulseBandLengthForTests(4);
    // At every pump, clicks Cancel on any visible progress window. After RefreshWithProgress
    // returns, the hook counts the pumps and records whether both panes still hold their old
    // pixels.
    CLongWork::SetPumpHookForTests([&](int) {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<CTaskProgressDlg*>(window); progress && progress->isVisible())
                QTest::mouseClick(progress->GetSkinControl(IDCANCEL), Qt::LeftButton);
        if (refreshing)
            return;
        ++pumpsAfterRefresh;
        panesKeptTheirCopies &= PixelsOf(slice.m_image) == oldSlice && PixelsOf(tone.m_image) == oldTone;
    });
    Doc()->RefreshWithProgress();
    refreshing = false;
    EXPECT_EQ(PixelsOf(slice.m_image), oldSlice) << "the panes wait for the new picture to show";
    // Twenty event-loop passes give the deferred bands time to finish.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    // Resets the hook and the band length, so later tests run with the defaults.
    CLongWork::SetPumpHookForTests({});
    SetPulseBandLengthForTests(0);

    EXPECT_GT(pumpsAfterRefresh, 1) << "the windows repaint while the copies are made";
    EXPECT_TRUE(panesKeptTheirCopies);
    EXPECT_TRUE(Doc()->m_toneCopy.HasData());
    // In the end the panes show the new picture's copies.
    EXPECT_FALSE(PixelsOf(slice.m_image).empty());
    EXPECT_EQ(PixelsOf(slice.m_image), PixelsOf(Doc()->m_sliceImage));
    EXPECT_NE(PixelsOf(tone.m_image), oldTone);
    EXPECT_EQ(PixelsOf(tone.m_image), PixelsOf(Doc()->m_toneImage));
}
