/*
 * Tests CSkinDialog: which template controls become skinned widgets, how relayout moves the body
 * 30 pixels down and puts bottom controls into a footer, how caption, frame, panel and close box
 * are painted, what the close box does for modal and modeless dialogs, child-style dialogs, and
 * the id-based control operations. TestDialog excludes control 1016 from skinning, sets the footer
 * flag before Create, and counts OnCancel calls, with endOnCancel deciding whether the base
 * OnCancel runs. Tests that read m_rcClose paint the dialog first, since the close box is only
 * placed during painting.
 */
#include "platform/qt/ControlProperties.h"
#include "platform/qt/FillGradientRect.h"
#include "platform/qt/WinConstants.h"
#include "ui/SkinButton.h"
#include "ui/SkinDialog.h"
#include "ui/SkinEdit.h"
#include "ui/SkinPalette.h"
#include "ui/SkinSlider.h"

#include "UiTestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {
constexpr unsigned kChild = WS_CHILD | WS_VISIBLE;
// 200 x 100 dialog units: 300 x 163 pixels, a client of 306 x 188 once skinned, so controls
// whose bottom lies below 188 - 68 = 120 pixels go to the footer.
const DialogControlRow kRows[] = {
    // bottom 140: footer push button
    {1, ControlKind::Button, "OK", 10, 72, 40, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
    // same place: a radio button moves into the footer but keeps its look
    {1010, ControlKind::Button, "Radio", 60, 72, 40, 14, kChild | WS_GROUP | BS_AUTORADIOBUTTON, 0},
    // bottom exactly 120 (y 64 dlu = 104 px, h 10 dlu = 16 px): not a footer control
    {1011, ControlKind::Button, "Edge", 110, 64, 40, 10, kChild | WS_GROUP | BS_PUSHBUTTON, 0},
    {1012, ControlKind::Button, "Flat", 10, 10, 40, 14, kChild | BS_FLAT, 0},
    {1013, ControlKind::Edit, "1", 60, 10, 30, 12, kChild | WS_TABSTOP, 0},
    {1014, ControlKind::Edit, "2", 100, 10, 30, 12, kChild | WS_TABSTOP, WS_EX_CLIENTEDGE},
    {1015, ControlKind::TrackBar, "", 10, 30, 100, 15, kChild | WS_TABSTOP, 0},
    {1016, ControlKind::Button, "Excluded", 120, 30, 40, 14, kChild, 0},
    {1017, ControlKind::Static, "Label", 10, 50, 60, 8, kChild, 0},
};
// The same rows under a WS_CHILD template exercise the child-style path without a caption or
// footer.
const DialogTemplate kTemplate = {600, 200, 100, WS_POPUP | WS_CAPTION, "Skin test", kRows};
const DialogTemplate kChildTemplate = {601, 200, 100, WS_CHILD, "", kRows};

class TestDialog : public CSkinDialog {
public:
    // m_bFooter is set in the constructor so it is already in place when Create lays out the
    // controls.
    explicit TestDialog(const DialogTemplate* t = &kTemplate, bool footer = true) : CSkinDialog(t)
    {
        // 1016 stays a plain widget, but relayout still moves it with the rest.
        m_excludeIds.push_back(1016);
        m_bFooter = footer;
    }
    int cancels = 0;
    bool endOnCancel = true;

protected:
    // Counts each call before deciding whether to forward, so the count holds even when the base
    // OnCancel is skipped.
    void OnCancel() override
    {
        ++cancels;
        if (endOnCancel)
            CSkinDialog::OnCancel();
    }
};

// Only meaningful after the dialog has been painted, since m_rcClose is filled during painting.
QPoint CloseBoxCentre(const CSkinDialog& dialog)
{
    return QPoint(dialog.m_rcClose.CenterPoint().x, dialog.m_rcClose.CenterPoint().y);
}
}  // namespace

// A BS_FLAT button and an edit without WS_EX_CLIENTEDGE stay standard Qt widgets; only the
// bordered edit becomes a CSkinEdit, and it comes out 2 pixels narrower and 3 shorter than its 45
// x 20 pixel cell.
TEST(SkinDialogTest, ReplacesButtonsBorderedEditsAndTrackBarsOnly)
{
    TestApplication();
    TestDialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    EXPECT_EQ(dialog.size(), QSize(306, 188));
    EXPECT_TRUE(qobject_cast<CSkinButton*>(dialog.FindSkinControl(IDOK)));
    EXPECT_TRUE(qobject_cast<CSkinButton*>(dialog.FindSkinControl(1010)));
    EXPECT_EQ(dialog.FindSkinControl(1012), nullptr);
    EXPECT_TRUE(qobject_cast<QPushButton*>(dialog.GetSkinControl(1012))) << "a flat button stays standard";
    EXPECT_EQ(dialog.FindSkinControl(1013), nullptr);
    EXPECT_TRUE(qobject_cast<QLineEdit*>(dialog.GetSkinControl(1013)));
    auto* edit = qobject_cast<CSkinEdit*>(dialog.FindSkinControl(1014));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->size(), QSize(45 - 2, 20 - 3));
    EXPECT_EQ(edit->text(), QStringLiteral("2"));
    EXPECT_TRUE(qobject_cast<CSkinSlider*>(dialog.FindSkinControl(1015)));
    EXPECT_EQ(dialog.FindSkinControl(1016), nullptr) << "excluded";
    // GetSliderPos returns -1 both for a control that is not a slider and for an id that does not
    // exist.
    EXPECT_EQ(dialog.GetSliderPos(1016), -1);
    EXPECT_EQ(dialog.GetSliderPos(4711), -1);
}

TEST(SkinDialogTest, RelayoutMovesBodyDownAndBottomRowsIntoTheFooter)
{
    TestApplication();
    TestDialog dialog;
    dialog.Create(nullptr);
    const int h = dialog.height();
    QWidget* ok = dialog.GetSkinControl(IDOK);
    // Footer controls are centred 19 pixels above the dialog's bottom edge, while their x stays
    // the template value: 10 dlu, 15 pixels.
    EXPECT_EQ(ok->y(), h - ok->height() / 2 - 19);
    EXPECT_EQ(ok->x(), 15);
    EXPECT_TRUE(static_cast<CSkinButton*>(ok)->m_bFooter);
    auto* radio = static_cast<CSkinButton*>(dialog.GetSkinControl(1010));
    EXPECT_EQ(radio->y(), h - radio->height() / 2 - 19);
    // The radio shares the footer row but keeps its radio look, so m_bFooter stays false.
    EXPECT_FALSE(radio->m_bFooter);
    QWidget* edge = dialog.GetSkinControl(1011);
    // 104 + 16 = 120 equals 188 - 68, and only bottoms below that line go to the footer, so this
    // button just moves down 30.
    EXPECT_EQ(edge->y(), 104 + 30) << "a bottom exactly at H - 68 is not in the footer";
    EXPECT_FALSE(static_cast<CSkinButton*>(edge)->m_bFooter);
    EXPECT_EQ(dialog.GetSkinControl(1016)->y(), DluToPixelsY(30) + 30) << "excluded controls still move";
    EXPECT_EQ(dialog.GetSkinControl(1017)->y(), DluToPixelsY(50) + 30);
}

// With m_bFooter false even the OK button at 72 dlu only moves down 30, and the panel extends
// almost to the bottom edge.
TEST(SkinDialogTest, WithoutFooterEverythingMovesDownAndThePanelReachesTheBottom)
{
    TestApplication();
    TestDialog dialog(&kTemplate, false);
    dialog.Create(nullptr);
    EXPECT_EQ(dialog.GetSkinControl(IDOK)->y(), DluToPixelsY(72) + 30);
    EXPECT_FALSE(static_cast<CSkinButton*>(dialog.GetSkinControl(IDOK))->m_bFooter);
    const int h = dialog.height();
    // From the bottom: the panel still at h - 12, a black edge at h - 9 and window colour from h -
    // 8 down.
    EXPECT_EQ(PixelOf(&dialog, 20, h - 12), SkinPalette::kPanel);
    EXPECT_EQ(PixelOf(&dialog, 20, h - 9), SkinPalette::kBlack);
    EXPECT_EQ(PixelOf(&dialog, 20, h - 8), SkinPalette::kWindow);
}

TEST(SkinDialogTest, PaintsCaptionFrameAndPanel)
{
    TestApplication();
    TestDialog dialog;
    dialog.Create(nullptr);
    const QImage image = dialog.grab().toImage();
    auto at = [&image](int x, int y) { return ColorRefFromColor(image.pixelColor(x, y)); };
    const int w = dialog.width();
    const int h = dialog.height();
    EXPECT_EQ(at(0, 0), SkinPalette::kBlack);
    EXPECT_EQ(at(w - 1, h - 1), SkinPalette::kBlack);
    EXPECT_EQ(at(40, 19), SkinPalette::kBlack) << "caption frame";
    EXPECT_EQ(at(40, 20), SkinPalette::kCaptionTop);
    // Row 26 is step 6 of the 7-row caption gradient that starts at row 20.
    EXPECT_EQ(at(40, 26), GradientColorAt(6, 7, SkinPalette::kCaptionTop, SkinPalette::kWindow));
    EXPECT_EQ(at(40, 28), SkinPalette::kWindow);
    // Inner panel (8, 30) .. (w - 8, h - 38) with its three frames and clipped corners.
    EXPECT_EQ(at(8, 30), SkinPalette::kWindow);
    EXPECT_EQ(at(9, 30), SkinPalette::kBlack);
    EXPECT_EQ(at(9, 31), SkinPalette::kFrameInner);
    EXPECT_EQ(at(10, 32), SkinPalette::kFrameOuter);
    EXPECT_EQ(at(12, 34), SkinPalette::kPanel);
    EXPECT_EQ(at(20, h - 39), SkinPalette::kBlack);
    EXPECT_EQ(at(w - 12, h - 20), SkinPalette::kWindow) << "footer band";
    // The close box cross, end points excluded.
    const CPoint c = dialog.m_rcClose.CenterPoint();
    // The close box is 15 x 12 pixels, inset 5 from the right and 4 from the top.
    EXPECT_EQ(dialog.m_rcClose, CRect(w - 20, 4, w - 5, 16));
    EXPECT_EQ(at(c.x - 4, c.y - 3), RGB(217, 220, 226));
    EXPECT_EQ(at(c.x + 2, c.y + 3), RGB(217, 220, 226));
    // The cross stops one pixel short of (c.x + 3, c.y + 4).
    EXPECT_NE(at(c.x + 3, c.y + 4), RGB(217, 220, 226));
}

TEST(SkinDialogTest, CloseBoxRunsTheDialogsOwnCancel)
{
    TestApplication();
    TestDialog dialog;
    // RunModal runs the callback while the dialog is modal; the close-box click must end it with
    // IDCANCEL after exactly one OnCancel.
    const int result = RunModal(dialog, [](TestDialog& d) {
        d.grab();  // the close box exists once painted
        QTest::mouseClick(&d, Qt::LeftButton, {}, CloseBoxCentre(d));
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(dialog.cancels, 1);
}

TEST(SkinDialogTest, CloseBoxOfAModelessPanelDestroysItsWindow)
{
    TestApplication();
    TestDialog dialog;
    // The base OnCancel is skipped, yet the close box of a modeless dialog still destroys and
    // hides its window after the one OnCancel.
    dialog.m_bModeless = true;
    dialog.endOnCancel = false;
    dialog.Create(nullptr);
    dialog.grab();
    QTest::mouseClick(&dialog, Qt::LeftButton, {}, CloseBoxCentre(dialog));
    EXPECT_EQ(dialog.cancels, 1);
    EXPECT_FALSE(dialog.IsWindowCreated());
    EXPECT_FALSE(dialog.isVisible());
}

TEST(SkinDialogTest, CloseBoxLightsUnderTheMouse)
{
    TestApplication();
    TestDialog dialog;
    dialog.Create(nullptr);
    dialog.grab();
    QTest::mouseMove(&dialog, CloseBoxCentre(dialog));
    EXPECT_TRUE(dialog.m_bCloseHover);
    const CPoint c = dialog.m_rcClose.CenterPoint();
    // Hovering repaints the cross in white.
    EXPECT_EQ(PixelOf(&dialog, c.x - 4, c.y - 3), SkinPalette::kWhite);
    QTest::mouseMove(&dialog, QPoint(30, 10));
    EXPECT_FALSE(dialog.m_bCloseHover);
}

// A child-style dialog keeps its 300 x 163 converted size and unshifted control positions, has no
// caption or footer, and a resize starts timer 1, which stops again within a second.
TEST(SkinDialogTest, ChildStyleKeepsPositionsAndRepaintsAfterResizeSettles)
{
    TestApplication();
    QWidget host;
    host.resize(400, 300);
    host.show();
    TestDialog dialog(&kChildTemplate);
    dialog.Create(&host);
    EXPECT_TRUE(dialog.m_bChildStyle);
    EXPECT_FALSE(dialog.m_bFooter);
    EXPECT_EQ(dialog.size(), QSize(300, 163));
    EXPECT_EQ(dialog.GetSkinControl(IDOK)->y(), DluToPixelsY(72));
    EXPECT_EQ(PixelOf(&dialog, 0, 0), SkinPalette::kPanel) << "no caption band, no frame";
    dialog.resize(320, 170);
    EXPECT_TRUE(dialog.IsTimerRunning(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.IsTimerRunning(1); }, 1000));
}

TEST(SkinDialogTest, IdOperationsReachSkinnedControlsOnly)
{
    TestApplication();
    TestDialog dialog;
    dialog.Create(nullptr);
    EXPECT_TRUE(dialog.EnableControl(IDOK, false));
    EXPECT_FALSE(dialog.GetSkinControl(IDOK)->isEnabled());
    // EnableControl returns false for 1013, a plain QLineEdit, while ControlIdFromHwnd below still
    // finds its id.
    EXPECT_FALSE(dialog.EnableControl(1013, false));
    dialog.SetControlText(1011, QStringLiteral("&Renamed"));
    EXPECT_EQ(static_cast<CSkinButton*>(dialog.GetSkinControl(1011))->text(), QStringLiteral("&Renamed"));
    dialog.ShowControl(1011, SW_HIDE);
    EXPECT_TRUE(dialog.GetSkinControl(1011)->isHidden());
    QWidget* edge = dialog.GetSkinControl(1011);
    // After renumbering, the same widget is found under 2011 and reports 2011 as its id.
    dialog.SetControlId(1011, 2011);
    EXPECT_EQ(dialog.GetSkinControl(2011), edge);
    EXPECT_EQ(dialog.ControlIdFromHwnd(edge), 2011);
    EXPECT_EQ(dialog.ControlIdFromHwnd(dialog.GetSkinControl(1013)), 1013);
    // A null widget maps to id 0.
    EXPECT_EQ(dialog.ControlIdFromHwnd(nullptr), 0);
    dialog.SetSliderRange(1015, 0, 10, 99);
    // After this call the slider's position reads back as 10.
    EXPECT_EQ(dialog.GetSliderPos(1015), 10);
}
