/*
 * Tests the skinned slider inside a CSkinDialog built from a two-row template: a track bar and an
 * edit that can be linked to it as a buddy. SetUp creates the dialog, looks both controls up by
 * id, and attaches a ScrollRecorder that collects the scroll notifications the dialog receives.
 * Codes() processes pending events before reading the recorder, because notifications can arrive
 * queued. Tests set range, position and drag mode through the dialog, drive the slider with QTest
 * keys and mouse, and compare the position, the notification codes and painted pixels.
 */
#include "platform/qt/WinConstants.h"
#include "ui/SkinDialog.h"
#include "ui/SkinEdit.h"
#include "ui/SkinPalette.h"
#include "ui/SkinSlider.h"

#include "UiTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {
constexpr unsigned kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
// The slider is 170 dialog units wide: 255 pixels.
const DialogControlRow kRows[] = {
    {1101, ControlKind::TrackBar, "", 10, 10, 170, 15, kChild, 0},
    {1102, ControlKind::Edit, "", 10, 30, 40, 12, kChild, WS_EX_CLIENTEDGE},
};
const DialogTemplate kTemplate = {800, 200, 100, WS_POPUP | WS_CAPTION, "Sliders", kRows};

class SliderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        dialog = std::make_unique<CSkinDialog>(&kTemplate);
        dialog->Create(nullptr);
        slider = static_cast<CSkinSlider*>(dialog->FindSkinControl(1101));
        edit = static_cast<CSkinEdit*>(dialog->FindSkinControl(1102));
        recorder = std::make_unique<ScrollRecorder>(*dialog);
        // Every pixel coordinate in the tests below assumes this 255-pixel width, so a different
        // width stops them early.
        ASSERT_EQ(slider->width(), 255);
    }
    std::vector<int> Codes()
    {
        // Queued notifications are only recorded once pending events are processed.
        QCoreApplication::processEvents();
        return recorder->Codes();
    }

    std::unique_ptr<CSkinDialog> dialog;
    CSkinSlider* slider = nullptr;
    CSkinEdit* edit = nullptr;
    std::unique_ptr<ScrollRecorder> recorder;
};
}  // namespace

TEST_F(SliderFixture, KeysStepWrapAndNotify)
{
    struct Case {
        int min, max, start, key, page, expected, code;
    };
    // Keys wrap rather than clamp. Left and PageUp lower the value, Down and PageDown raise it,
    // over max - min + 1 = 256 values. Examples: Left from 0 gives 255; 250 + 20 = 270 gives 14; 5
    // - 20 = -15 gives 241. On 0..10 (11 values) with page 50, 3 - 50 = -47 wraps more than once:
    // -47 + 55 = 8.
    const Case cases[] = {
        {0, 255, 0, Qt::Key_Left, 20, 255, SB_LINEUP},
        {0, 255, 255, Qt::Key_Down, 20, 0, SB_LINEDOWN},
        {0, 255, 250, Qt::Key_PageDown, 20, 14, SB_PAGEDOWN},
        {0, 255, 5, Qt::Key_PageUp, 20, 241, SB_PAGEUP},
        {0, 10, 3, Qt::Key_PageUp, 50, 8, SB_PAGEUP},  // more than one turn
    };
    for (const Case& c : cases) {
        dialog->SetSliderRange(1101, c.min, c.max, c.start);
        slider->SetPageSize(c.page);
        recorder->events.clear();
        QTest::keyClick(slider, static_cast<Qt::Key>(c.key));
        EXPECT_EQ(slider->GetPos(), c.expected) << c.start << " key " << c.key;
        // Each key sends its own code followed by SB_ENDSCROLL.
        EXPECT_EQ(Codes(), (std::vector<int>{c.code, SB_ENDSCROLL})) << c.start << " key " << c.key;
    }
}

TEST_F(SliderFixture, HomeAndEndDoNothing)
{
    dialog->SetSliderRange(1101, 0, 255, 40);
    QTest::keyClick(slider, Qt::Key_Home);
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_EQ(slider->GetPos(), 40);
    // Home and End send no notification either.
    EXPECT_TRUE(Codes().empty());
}

TEST_F(SliderFixture, EmptyAndInvertedRangesClampKeysAndKeepTheThumbAtTheStart)
{
    // One range holds a single value (7..7) and the other has min above max (100..-20). The start
    // of 50 lies outside both, and the slider puts the position at min.
    for (auto [min, max] : {std::pair{7, 7}, {100, -20}}) {
        dialog->SetSliderRange(1101, min, max, 50);
        EXPECT_EQ(slider->GetPos(), min);
        for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_PageUp, Qt::Key_PageDown}) {
            QTest::keyClick(slider, key);
            EXPECT_EQ(slider->GetPos(), min);
        }
        // Thumb at x = 0: its frame's second pixel on the top row.
        EXPECT_EQ(PixelOf(slider, 1, 7), RGB(28, 25, 25)) << min << ".." << max;
        // A click far to the right does not move the position off min either.
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(200, 12));
        EXPECT_EQ(slider->GetPos(), min);
    }
}

TEST_F(SliderFixture, RelativeDragMovesBySpeedTimesRange)
{
    struct Case {
        int dx;
        bool noClamp;
        int expected;
    };
    // From a start of 10, a 100-pixel drag at speed 0.5 moves 50 values. Right gives 60; left
    // gives -40 when noClamp lets the value leave the range, and 0 when it is clamped.
    for (const Case& c : {Case{100, false, 60}, Case{-100, true, -40}, Case{-100, false, 0}}) {
        dialog->SetSliderRange(1101, 0, 255, 10);
        dialog->SetSliderDragMode(1101, true, c.noClamp, 0.5f);
        recorder->events.clear();
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(120, 12));
        // The drag is split into two moves so the position changes during the drag. That gives
        // SB_THUMBTRACK first and SB_ENDSCROLL last.
        QTest::mouseMove(slider, QPoint(120 + c.dx / 2, 12));
        QTest::mouseMove(slider, QPoint(120 + c.dx, 12));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(120 + c.dx, 12));
        EXPECT_EQ(slider->GetPos(), c.expected) << c.dx << " " << c.noClamp;
        const std::vector<int> codes = Codes();
        ASSERT_FALSE(codes.empty());
        EXPECT_EQ(codes.back(), SB_ENDSCROLL);
        EXPECT_EQ(codes.front(), SB_THUMBTRACK);
    }
}

TEST_F(SliderFixture, RelativePressWithoutMovingStillEnds)
{
    dialog->SetSliderRange(1101, 0, 255, 10);
    dialog->SetSliderDragMode(1101, true, false, 1.0f);
    // In relative mode, a click without motion leaves the position wherever it lands and still
    // sends SB_ENDSCROLL alone.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(30, 12));
    EXPECT_EQ(slider->GetPos(), 10);
    EXPECT_EQ(Codes(), (std::vector<int>{SB_ENDSCROLL}));
}

TEST_F(SliderFixture, AbsoluteClickPutsTheThumbUnderTheCursor)
{
    dialog->SetSliderRange(1101, 0, 100, 0);
    for (int value : {0, 37, 100}) {
        // Thumb centre x for a value: value * (255 - 19) / 100, truncated, plus 10. For 37: 8732 /
        // 100 = 87.32 becomes 87, so x = 97.
        const int thumbCentre = static_cast<int>(value * (255 - 19) / 100.0f) + 10;
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(thumbCentre, 12));
        EXPECT_EQ(slider->GetPos(), value);
    }
    // Notifications from the clicks above are drained before clearing, so only the next click's
    // codes are recorded.
    Codes();
    recorder->events.clear();
    dialog->SetSliderPos(1101, 0);
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(128, 12));
    // An absolute click sends a single thumb-track update and then the end code.
    EXPECT_EQ(Codes(), (std::vector<int>{SB_THUMBTRACK, SB_ENDSCROLL}));
}

TEST_F(SliderFixture, DisabledSliderIgnoresTheMouseAndLooksDimmed)
{
    dialog->SetSliderRange(1101, 0, 255, 0);
    dialog->EnableSlider(1101, false);
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(200, 12));
    EXPECT_EQ(slider->GetPos(), 0);
    // A disabled slider ignores the click without moving or notifying.
    EXPECT_TRUE(Codes().empty());
    EXPECT_EQ(PixelOf(slider, 100, 12), RGB(128, 135, 151));
    EXPECT_EQ(PixelOf(slider, 100, 10), RGB(155, 158, 170));
    dialog->EnableSlider(1101, true);
    EXPECT_EQ(PixelOf(slider, 100, 10), RGB(61, 66, 78));
}

TEST_F(SliderFixture, ClassicLookFillsTheGrooveUpToTheThumb)
{
    dialog->SetSliderRange(1101, 0, 236, 118);  // thumb at x = 118
    // The groove left of the thumb is filled with the selection colour, and the part right of it
    // is not.
    EXPECT_EQ(PixelOf(slider, 0, 12), SkinPalette::kSelection);
    EXPECT_EQ(PixelOf(slider, 117, 12), SkinPalette::kSelection);
    EXPECT_EQ(PixelOf(slider, 200, 12), RGB(98, 105, 121));
    EXPECT_EQ(PixelOf(slider, 200, 14), RGB(185, 188, 200));
    EXPECT_EQ(PixelOf(slider, 119, 7), RGB(28, 25, 25));
    EXPECT_EQ(PixelOf(slider, 118, 7), SkinPalette::kPanel) << "clipped corner";
    EXPECT_EQ(PixelOf(slider, 124, 12), RGB(99, 105, 124)) << "grip";
    EXPECT_EQ(PixelOf(slider, 200, 5), SkinPalette::kPanel);
}

TEST_F(SliderFixture, IntegerBuddyFollowsAndDrivesTheSlider)
{
    ASSERT_TRUE(dialog->LinkSliderEdit(1101, 1102, 1.0, 0));
    // No control in the template has this id, so linking reports failure.
    EXPECT_FALSE(dialog->LinkSliderEdit(1101, 4711, 1.0, 0));
    dialog->SetSliderRange(1101, 0, 255, 42);
    EXPECT_EQ(edit->text(), QStringLiteral("42"));
    // Setting the position from code updates the buddy text without notifying.
    EXPECT_TRUE(Codes().empty()) << "setting the position does not notify";
    // Typing 300 past max 255 gives 255 when clamped and 300 with noClamp. The edit keeps the
    // typed text in both cases.
    for (auto [noClamp, expected] : {std::pair{false, 255}, {true, 300}}) {
        dialog->SetSliderDragMode(1101, false, noClamp, 1.0f);
        edit->clear();
        recorder->events.clear();
        QTest::keyClicks(edit, QStringLiteral("300"));
        EXPECT_EQ(slider->GetPos(), expected);
        EXPECT_EQ(edit->text(), QStringLiteral("300")) << "typing is not overwritten";
        EXPECT_EQ(Codes().back(), SB_ENDSCROLL);
    }
    // The slider follows each change of the edit, so deleting a digit from "300" gives 30.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(slider->GetPos(), 30);
}

TEST_F(SliderFixture, DecimalBuddyShowsTwoDecimals)
{
    // With a scale of 100, position 150 shows as 1.50 and typed 0.5 becomes position 50.
    ASSERT_TRUE(dialog->LinkSliderEditFloat(1101, 1102, 100.0, 0));
    dialog->SetSliderRange(1101, 0, 255, 150);
    EXPECT_EQ(edit->text(), QStringLiteral("1.50"));
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("0.5"));
    EXPECT_EQ(slider->GetPos(), 50);
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("abc"));
    EXPECT_EQ(slider->GetPos(), 0) << "text that is no number reads as 0";
}

TEST_F(SliderFixture, NotificationsCarrySixteenBitsAndTheDialogKeepsTheFullValue)
{
    dialog->SetSliderRange(1101, 0, 100000, 70000);
    slider->Notify(SB_ENDSCROLL);
    QCoreApplication::processEvents();
    ASSERT_EQ(recorder->events.size(), 1u);
    // The notification carries only the low 16 bits, 70000 & 0xFFFF = 4464. The full value is read
    // back from the dialog.
    EXPECT_EQ(std::get<1>(recorder->events[0]), 70000 & 0xFFFF);
    EXPECT_EQ(std::get<2>(recorder->events[0]), slider);
    // The sender passed with the notification maps back to the slider's control id.
    EXPECT_EQ(dialog->ControlIdFromHwnd(std::get<2>(recorder->events[0])), 1101);
    EXPECT_EQ(dialog->GetSliderPos(1101), 70000);
}

TEST_F(SliderFixture, WheelLookShowsTheIndicator)
{
    dialog->SetSliderRange(1101, 0, 255, 128);
    dialog->SetSliderDragMode(1101, true, false, 1.0f);
    // Indicator column for position 128 on 0..255, with integer division: 128 * 253 / 256 = 126,
    // plus 1 gives 127.
    const int xm = 128 * (255 - 2) / 256 + 1;
    EXPECT_EQ(PixelOf(slider, xm, 10), RGB(255, 0, 0));
    EXPECT_EQ(PixelOf(slider, 100, 3), RGB(28, 25, 25)) << "frame one row above the wheel";
    dialog->EnableSlider(1101, false);
    // Disabling the slider changes the colour drawn at the indicator column.
    EXPECT_EQ(PixelOf(slider, xm, 10), RGB(98, 105, 121));
}
