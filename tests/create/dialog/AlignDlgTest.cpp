/*
 * Drives the alignment dialog on synthetic and photo-like brackets, checking its first automatic
 * alignment, keyboard and mouse nudging, pin mode, the OK path with its questions and abort, mask
 * painting and panning. The fixture builds its members in declaration order, so the isolated home
 * and the test application exist before the message script, the source list and the dialog. Open
 * hands the sources to the dialog before Create and then stops timer 1, so each test starts the
 * first alignment itself by calling OnTimer(1). ScriptedMessages records every message text and
 * returns the queued answers, and TestAlignDlg adds a cancel switch that the tests set directly.
 */
#include "DialogTestRig.h"

#include "create/core/AlignEngine.h"
#include "create/dialog/AlignDlg.h"
#include "platform/qt/HScrollEvent.h"
#include "platform/qt/WinConstants.h"
#include "platform/qt/WindowText.h"
#include "res/Resource.h"
#include "tests/create/core/PhotoBracket.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The full text OnOK shows when pairs were left unvisited; the tests compare it whole, so any
// change to the dialog's wording must be made here too.
const char* const kDidNotCheck =
    "You didn't check aligning of all image pairs.\nPlease look at the list under the Manual Align label on the "
    "right side. You have to verify alignment of all the image pairs listed there. Just click on another pair in "
    "the list.\nIgnore and create HDR file Anyway?";
// The question shown when the apply step sees a cancel; answering Yes to it aborts the apply.
const char* const kAbort = "Abort Exporting?\nDo you want to abort the Export?";

// The dialog with a progress window whose Cancel the test presses.
class TestAlignDlg : public CAlignDlg {
public:
    // Cancel reads as pressed once m_bCancelled is set, whatever the base check says, so a test
    // can abort OnOK's apply step without clicking anything.
    bool CheckCancel() override { return m_bCancelled || CAlignDlg::CheckCancel(); }
    bool m_bCancelled = false;
};

class AlignDlgTest : public ::testing::Test {
protected:
    // Builds a bracket of a reference plus one frame per transform in others, each placed by its
    // transform, at width by height (900 by 700 unless given); SetSources must succeed before
    // Create.
    void Open(std::vector<SceneTransform> others, int width = 900, int height = 700)
    {
        sources = ShiftedBracket(width, height, std::move(others));
        ASSERT_TRUE(dialog.SetSources(&sources));
        ASSERT_TRUE(dialog.Create(nullptr));
        // The tests run the first alignment themselves, when they want it.
        static_cast<CDialog&>(dialog).KillTimer(1);
    }
    // Reads a control's current text by resource id, as the dialog shows it.
    QString Text(int id) const { return GetWindowText(dialog.GetSkinControl(id)); }

    // Before the dialog: the settings folder and the application it needs.
    bool m_bApplication = (IsolatedHome(), TestApplication(), true);
    ScriptedMessages messages;
    SourceExposureList sources;
    TestAlignDlg dialog;
};

}  // namespace

// Two extra frames give two pairs, each with the middle frame, and the alignment must recover each
// shift exactly: frame1 at {7, -4} gets offsetX 7 and offsetY -4. View mode 1 then shows a
// difference under 2, and zeroing X alone raises it above 5, which shows the found offset matters.
TEST_F(AlignDlgTest, TheInitialAlignmentFindsAShiftedFrameToThePixel)
{
    Open({{7.0, -4.0}, {-12.0, 9.0}});
    EXPECT_EQ(2, dialog.m_pairList.GetCount());
    EXPECT_EQ(QStringLiteral("middle + frame1"), dialog.m_pairList.GetText(0));
    dialog.OnTimer(1);
    EXPECT_EQ(7, sources[1]->offsetX);
    EXPECT_EQ(-4, sources[1]->offsetY);
    EXPECT_EQ(-12, sources[2]->offsetX);
    EXPECT_EQ(9, sources[2]->offsetY);
    // It ends on the first pair, whose fields the dialog shows; Diff is then nearly black.
    EXPECT_EQ(QStringLiteral("7"), Text(IDC_AL_OFFSET_X_EDIT));
    EXPECT_EQ(QStringLiteral("-4"), Text(IDC_AL_OFFSET_Y_EDIT));
    dialog.OnViewMode(1);
    EXPECT_GT(dialog.m_workArea.m_fDifference, 0.0f);
    EXPECT_LT(dialog.m_workArea.m_fDifference, 2.0f);
    dialog.OnResetOffsetX();
    EXPECT_GT(dialog.m_workArea.m_fDifference, 5.0f);
}

// The dialog's first alignment is the engine's, as the bench runs it: same offsets and angles.
TEST_F(AlignDlgTest, TheInitialAlignmentIsTheEnginesOnARealLikeBracket)
{
    // The same four frames are loaded twice, so the dialog and a bare engine each align their own
    // copy from identical pixels.
    TempDir folder;
    const std::vector<photo::Frame> frames = {photo::Exposed(0), photo::Exposed(-2, {7.0, -4.0}),
                                              photo::Clipped(0.8, {0.0, 0.0, 0.3}),
                                              photo::Exposed(-4, {7.0, -4.0, -0.3})};
    sources = photo::LoadBracket(folder.Path(), 900, 700, false, frames);
    SourceExposureList copies = photo::LoadBracket(folder.Path(), 900, 700, false, frames);
    ASSERT_EQ(frames.size(), copies.size());
    // Rotation is on in both runs, since two frames carry angles of 0.3 and -0.3, which the last
    // check compares within 0.1.
    dialog.m_bRotation = true;
    ASSERT_TRUE(dialog.SetSources(&sources));
    ASSERT_TRUE(dialog.Create(nullptr));
    dialog.OnTimer(1);

    FakeAlignHost host;
    CAlignEngine engine(host);
    ASSERT_TRUE(engine.SetSources(&copies));
    // The engine gets the dialog's view size, so both runs start from the same view.
    engine.SetViewSize(dialog.m_nViewWidth, dialog.m_nViewHeight);
    engine.m_bRotation = true;
    engine.OnTimer(1);
    // Frame 0 is the reference and is skipped; offsets and angles must match exactly, not merely
    // closely.
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_EQ(copies[i]->offsetX, sources[i]->offsetX) << i;
        EXPECT_EQ(copies[i]->offsetY, sources[i]->offsetY) << i;
        EXPECT_EQ(copies[i]->angle, sources[i]->angle) << i;
        EXPECT_NEAR(frames[i].where.angle, sources[i]->angle, 0.1) << i;
    }
}

// Each row is one key press with the offsets and angle expected after it, counted cumulatively:
// Right gives 1,0; Ctrl+Down adds 10 to y; Ctrl+Left takes 10 from x, giving -9; Up gives y 9;
// Shift+Left turns to -0.1 and Shift+Right turns back to 0.
TEST_F(AlignDlgTest, ArrowKeysNudgeTheOffsetsAndTheAngle)
{
    Open({{0.0, 0.0}});
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        int x, y;
        double angle;
    } steps[] = {
        {Qt::Key_Right, Qt::NoModifier, 1, 0, 0.0},     {Qt::Key_Down, Qt::ControlModifier, 1, 10, 0.0},
        {Qt::Key_Left, Qt::ControlModifier, -9, 10, 0.0}, {Qt::Key_Up, Qt::NoModifier, -9, 9, 0.0},
        {Qt::Key_Left, Qt::ShiftModifier, -9, 9, -0.1},   {Qt::Key_Right, Qt::ShiftModifier, -9, 9, 0.0},
    };
    for (const auto& step : steps) {
        EXPECT_TRUE(dialog.HandleArrowKey(step.key, step.modifiers));
        EXPECT_EQ(step.x, dialog.m_nOffsetX);
        EXPECT_EQ(step.y, dialog.m_nOffsetY);
        EXPECT_NEAR(step.angle, dialog.m_dAngle, 1e-9);
    }
    EXPECT_EQ(QStringLiteral("-9"), Text(IDC_AL_OFFSET_X_EDIT));
    // A key that is not an arrow is refused, and none of the steps above raised a message.
    EXPECT_FALSE(dialog.HandleArrowKey(Qt::Key_A, Qt::NoModifier));
    EXPECT_TRUE(messages.texts.empty());

    // Through the keyboard: taken anywhere in the dialog except in a text field.
    dialog.activateWindow();
    // The window must be active for QTest key clicks to reach the focused widget.
    QApplication::setActiveWindow(&dialog);
    dialog.m_pairList.setFocus();
    // From the pair list the Right key moves x from -9 to -8; in the Y edit field it stays a text
    // key and x does not move.
    QTest::keyClick(&dialog.m_pairList, Qt::Key_Right);
    EXPECT_EQ(-8, dialog.m_nOffsetX);
    auto* edit = qobject_cast<QLineEdit*>(dialog.GetSkinControl(IDC_AL_OFFSET_Y_EDIT));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Right);
    EXPECT_EQ(-8, dialog.m_nOffsetX);
}

// A pin 330 pixels right of centre starts out of view, so both the arrow key and the typed X
// offset are refused, each with one Pin Warping warning, two in all.
TEST_F(AlignDlgTest, InPinModeOffsetsChangeOnlyWithAPinInView)
{
    Open({{0.0, 0.0}});
    SourceExposure& other = *sources[1];
    other.pins.Add(other.width / 2 + 330, other.height / 2, 3, 2);  // beyond half the view width
    dialog.SelectPair(&other);
    EXPECT_FALSE(dialog.IsPinInView());
    const int x = dialog.m_nOffsetX;
    EXPECT_TRUE(dialog.HandleArrowKey(Qt::Key_Right, Qt::NoModifier));
    EXPECT_EQ(x, dialog.m_nOffsetX);
    qobject_cast<QLineEdit*>(dialog.GetSkinControl(IDC_AL_OFFSET_X_EDIT))->setText(QStringLiteral("25"));
    EXPECT_EQ(x, dialog.m_nOffsetX);
    ASSERT_EQ(2u, messages.texts.size());
    EXPECT_EQ(0u, messages.texts[0].find("You are in the Pin Warping Mode!"));

    // With the pin brought into view the offsets follow the keys and the pin takes them.
    dialog.OnStepPin(1);  // refused: no pin in view
    // Moving the view to x 100 brings the pin inside it.
    dialog.ScrollViewTo(100, 0, false);
    ASSERT_TRUE(dialog.IsPinInView());
    // With the pin in view the X field shows the pin's dx of 3, and Right moves that pin's dx to
    // 4; neither the refused step nor this key adds a message.
    EXPECT_EQ(3, dialog.m_nOffsetX);
    EXPECT_TRUE(dialog.HandleArrowKey(Qt::Key_Right, Qt::NoModifier));
    EXPECT_EQ(4, other.pins[0].dx);
    EXPECT_EQ(2u, messages.texts.size());
}

// Two pairs with only the first visited: answering No to the warning leaves the dialog open (modal
// result 0) and the second frame's pixels untouched.
TEST_F(AlignDlgTest, OkAsksUntilTheLastPairWasVisitedAndThenApplies)
{
    Open({{3.0, 0.0}, {0.0, 2.0}});
    // A nonzero offset, so that applying it shows up as a change in pixels8.
    dialog.m_nOffsetX = 3;
    const auto before = sources[1]->pixels8;

    messages.Answer({IDNO});
    dialog.OnOK();
    EXPECT_EQ(std::vector<std::string>{kDidNotCheck}, messages.texts);
    EXPECT_EQ(0, dialog.ModalResult());
    EXPECT_EQ(before, sources[1]->pixels8);

    // One click on the last line is enough.
    QTest::mouseClick(dialog.m_pairList.viewport(), Qt::LeftButton, {},
                      dialog.m_pairList.visualItemRect(dialog.m_pairList.item(1)).center());
    // Clicking the last pair raises the highest visited index to 1; the second OK then asks
    // nothing, closes with IDOK and rewrites the frame.
    EXPECT_EQ(1, dialog.m_nHighestVisitedPair);
    messages.texts.clear();
    dialog.OnOK();
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(IDOK, dialog.ModalResult());
    EXPECT_NE(before, sources[1]->pixels8);
}

TEST_F(AlignDlgTest, TwoPicturesNeverAskWhetherEveryPairWasChecked)
{
    // The only pair is on screen from the start.
    Open({{3.0, 0.0}});
    // With one pair, its index 0 is already the last, so OK closes at once with IDOK.
    dialog.m_nOffsetX = 3;
    dialog.OnOK();
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(IDOK, dialog.ModalResult());
}

TEST_F(AlignDlgTest, AnAbortedOkLeavesEveryRecordAsItWas)
{
    // Every record, the reference included, gets offsetX 2 so that applying would change each
    // frame. The cancel switch stops the apply and the second Yes confirms the abort, after which
    // the result stays 0 and both frames keep their pixels.
    Open({{3.0, 0.0}, {0.0, 2.0}});
    for (auto& record : sources)
        record->offsetX = 2;
    const auto first = sources[1]->pixels8, second = sources[2]->pixels8;
    dialog.m_bCancelled = true;
    messages.Answer({IDYES, IDYES});  // ignore the unvisited pair, then abort
    dialog.OnOK();
    EXPECT_EQ((std::vector<std::string>{kDidNotCheck, kAbort}), messages.texts);
    EXPECT_EQ(0, dialog.ModalResult());
    EXPECT_EQ(first, sources[1]->pixels8);
    EXPECT_EQ(second, sources[2]->pixels8);
}

TEST_F(AlignDlgTest, MaskStrokesAtTwoTimesLandWhereTheyDoAtOneTime)
{
    // Two unshifted frames, so picture and view coordinates differ only by the zoom and the
    // centre.
    Open({{0.0, 0.0}, {0.0, 0.0}});
    dialog.OnMaskPaint();
    ASSERT_TRUE(sources[1]->HasMask());
    dialog.m_brush.SetBrushSize(10);
    dialog.OnZoom(2);
    dialog.PaintMaskStroke(40, 20, true, false);  // 20, 10 picture pixels from the view centre
    const SourceExposure& reference = *sources[0];
    // Row-major index of picture pixel (20, 10) from centre: at 900 by 700 that is (10 + 350) *
    // 900 + 20 + 450 = 324470.
    const std::size_t under = std::size_t(10 + reference.height / 2) * reference.width + (20 + reference.width / 2);
    EXPECT_EQ(255, sources[1]->mask[under]);
    // The painted pixel shows red at 2x, where the work area magnifies it.
    const std::uint8_t* shown =
        dialog.m_workArea.m_image.GetPixels() +
        (std::size_t(dialog.m_nViewHeight / 2 + 20) * dialog.m_nViewWidth + dialog.m_nViewWidth / 2 + 40) * 3;
    // The work-area image holds 3 bytes per pixel in rows of m_nViewWidth; at 2x the stroke point
    // sits 40, 20 view pixels from its centre, and its first byte must exceed the second by more
    // than 60.
    EXPECT_GT(int(shown[0]), int(shown[1]) + 60);

    // The next pair has no mask: the copy question; No leaves it without one, Yes copies it.
    messages.Answer({IDNO});
    // Selecting a pair without a mask asks once whether to copy one; with No no mask is made, and
    // after going back, Yes makes an exact copy.
    dialog.SelectPair(sources[2].get());
    ASSERT_EQ(1u, messages.texts.size());
    EXPECT_EQ(0u, messages.texts[0].find("Copy Anti-Ghosting Mask?"));
    EXPECT_FALSE(sources[2]->HasMask());
    dialog.SelectPair(sources[1].get());
    messages.Answer({IDYES});
    dialog.SelectPair(sources[2].get());
    EXPECT_EQ(sources[1]->mask, sources[2]->mask);
}

TEST_F(AlignDlgTest, DraggingTheWorkAreaPansTheViewAndRightDragsOnlyPanWithATool)
{
    Open({{0.0, 0.0}});
    std::vector<int> codes;
    // Records each horizontal scroll code the dialog emits while the work area is dragged.
    QObject::connect(&dialog, &CDialog::HScrolled, [&codes](int code, int, QWidget*) { codes.push_back(code); });
    QWidget* area = &dialog.m_workArea;
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(300, 200));
    QTest::mouseMove(area, QPoint(280, 190));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(270, 185));
    QApplication::processEvents();
    // Press, move and release give two THUMBTRACK codes and one ENDSCROLL, and the view moves from
    // 0 by the drag's total: 300 - 270 = 30 and 200 - 185 = 15.
    EXPECT_EQ((std::vector<int>{SB_THUMBTRACK, SB_THUMBTRACK, SB_ENDSCROLL}), codes);
    EXPECT_EQ(30, dialog.m_nViewX);  // the picture follows the hand
    EXPECT_EQ(15, dialog.m_nViewY);

    // In pan mode the right button does nothing; with the brush it pans and painting resumes.
    codes.clear();
    QTest::mousePress(area, Qt::RightButton, {}, QPoint(300, 200));
    QTest::mouseRelease(area, Qt::RightButton, {}, QPoint(250, 200));
    QApplication::processEvents();
    // The right button does nothing in pan mode; with the brush it pans 10 more, to 40, and paints
    // no mask pixel, while a left click afterwards does paint.
    EXPECT_TRUE(codes.empty());
    dialog.OnMaskPaint();
    QTest::mousePress(area, Qt::RightButton, {}, QPoint(300, 200));
    QTest::mouseMove(area, QPoint(290, 200));
    QTest::mouseRelease(area, Qt::RightButton, {}, QPoint(290, 200));
    QApplication::processEvents();
    EXPECT_EQ(40, dialog.m_nViewX);
    EXPECT_EQ(0, std::count(sources[1]->mask.begin(), sources[1]->mask.end(), 255));
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(320, 240));
    EXPECT_GT(std::count(sources[1]->mask.begin(), sources[1]->mask.end(), 255), 0);
}

TEST_F(AlignDlgTest, ReleasingAPanSliderSelectsThePairAgainWithFullCrops)
{
    Open({{0.0, 0.0}});  // two equal frames: the Diff view is black when both crops are full
    // Only a full crop is stretched.
    qobject_cast<QAbstractButton*>(dialog.GetSkinControl(IDC_AL_AUTO_BRIGHTNESS))->click();
    ASSERT_TRUE(dialog.m_bAutoBrightness);
    dialog.OnViewMode(1);
    ASSERT_EQ(0.0f, dialog.m_workArea.m_fDifference);
    // For each slider: set it to -400, then post a drag and a release at that position. The
    // release must reselect the pair, so the shown reference crop equals a freshly copied full
    // crop and the difference stays 0.
    for (int id : {IDC_AL_VIEW_X, IDC_AL_VIEW_Y}) {
        // To the sliders' ends: the view's edge on the pictures' edge.
        dialog.SetSliderPos(id, -400);
        for (int code : {SB_THUMBTRACK, SB_ENDSCROLL}) {
            PostHScroll(dialog.GetSkinControl(id), code, -400);
            QApplication::processEvents();
        }
        const std::vector<std::uint8_t> shown = dialog.m_referenceView;
        dialog.CopyViewCrops(dialog.m_pReference, nullptr, false);
        EXPECT_EQ(shown, dialog.m_referenceView) << "the reference crop is the full one";
        EXPECT_EQ(0.0f, dialog.m_workArea.m_fDifference);
    }
    // The view position ends where the sliders are.
    EXPECT_EQ(dialog.GetSliderPos(IDC_AL_VIEW_X), dialog.m_nViewX);
    EXPECT_EQ(dialog.GetSliderPos(IDC_AL_VIEW_Y), dialog.m_nViewY);
}
