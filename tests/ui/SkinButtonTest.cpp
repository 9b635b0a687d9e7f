/*
 * Tests CSkinButton as it appears inside a CSkinDialog built from Win32-style template rows: radio
 * groups, arrow-key moves, check boxes, windows that depend on a check box, focus and the drawn
 * pixels of each button kind. ButtonDialog records every command id it receives and looks buttons
 * up by control id, and RadioStates reads the four radios in id order. Each test first calls
 * TestApplication and then creates its own dialog with Create(nullptr) before touching any
 * control.
 */
#include "platform/qt/FillGradientRect.h"
#include "platform/qt/WinConstants.h"
#include "ui/SkinButton.h"
#include "ui/SkinDialog.h"
#include "ui/SkinPalette.h"
#include "ui/SkinSlider.h"

#include "UiTestSupport.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {
constexpr unsigned kChild = WS_CHILD | WS_VISIBLE;
const DialogControlRow kRows[] = {
    {1001, ControlKind::Button, "One", 10, 10, 50, 10, kChild | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 0},
    {1002, ControlKind::Button, "Two", 10, 22, 50, 10, kChild | BS_AUTORADIOBUTTON, 0},
    {1003, ControlKind::Button, "Three", 10, 34, 50, 10, kChild | BS_AUTORADIOBUTTON, 0},
    {1004, ControlKind::Button, "Four", 10, 46, 50, 10, kChild | BS_AUTORADIOBUTTON, 0},
    {1005, ControlKind::Button, "Check", 70, 10, 50, 10, kChild | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX, 0},
    {1006, ControlKind::Button, "Push", 70, 24, 50, 14, kChild | WS_TABSTOP, 0},
    {1007, ControlKind::Button, ">", 130, 24, 12, 14, kChild | WS_TABSTOP, 0},
    {1008, ControlKind::Edit, "", 70, 44, 40, 12, kChild | WS_TABSTOP, WS_EX_CLIENTEDGE},
    {1009, ControlKind::TrackBar, "", 10, 60, 100, 15, kChild | WS_TABSTOP, 0},
    {IDOK, ControlKind::Button, "OK", 100, 150, 50, 14, kChild | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
};
const DialogTemplate kTemplate = {700, 200, 180, WS_POPUP | WS_CAPTION, "Buttons", kRows};

class ButtonDialog : public CSkinDialog {
public:
    ButtonDialog() : CSkinDialog(&kTemplate) {}
    std::vector<int> commands;
    // FindSkinControl yields nullptr for ids that were not skinned, and the cast passes that
    // through; the callers only use ids of skinned buttons.
    CSkinButton* Button(int id) { return static_cast<CSkinButton*>(FindSkinControl(id)); }

protected:
    // Records the id before forwarding so the base handling still runs for every command.
    bool OnCommand(int id) override
    {
        commands.push_back(id);
        return CSkinDialog::OnCommand(id);
    }
};

std::vector<bool> RadioStates(ButtonDialog& dialog)
{
    std::vector<bool> states;
    // Index 0 is 1001 ("One") through index 3 for 1004 ("Four").
    for (int id = 1001; id <= 1004; ++id)
        states.push_back(dialog.Button(id)->GetCheckState());
    return states;
}
}  // namespace

TEST(SkinButtonTest, ClickingARadioUnchecksTheRestOfItsGroup)
{
    TestApplication();
    // Covers a checked radio both before (1001) and after (1004) the clicked one.
    for (const bool firstChecked : {true, false}) {
        ButtonDialog dialog;
        dialog.Create(nullptr);
        dialog.Button(firstChecked ? 1001 : 1004)->SetCheck(BST_CHECKED);
        dialog.Button(1005)->SetCheck(BST_CHECKED);
        // (4, 6) lies inside the radio's area, near its left edge.
        QTest::mouseClick(dialog.Button(1003), Qt::LeftButton, {}, QPoint(4, 6));
        EXPECT_EQ(RadioStates(dialog), (std::vector<bool>{false, false, true, false})) << firstChecked;
        EXPECT_TRUE(dialog.Button(1005)->GetCheckState()) << "the next group is left alone";
        ASSERT_FALSE(dialog.commands.empty());
        EXPECT_EQ(dialog.commands.back(), 1003) << "the dialog still hears the click";
    }
}

// Each key is sent to the radio that is checked at that moment: Down from 1001 skips the disabled
// 1002 to 1003, Right goes on to 1004, Down wraps to 1001 and Up wraps back to 1004.
TEST(SkinButtonTest, ArrowKeysChooseTheNextRadioOfTheGroup)
{
    TestApplication();
    ButtonDialog dialog;
    dialog.Create(nullptr);
    dialog.Button(1001)->SetCheck(BST_CHECKED);
    dialog.Button(1002)->setEnabled(false);
    QTest::keyClick(dialog.Button(1001), Qt::Key_Down);
    EXPECT_EQ(RadioStates(dialog), (std::vector<bool>{false, false, true, false})) << "the disabled one is skipped";
    QTest::keyClick(dialog.Button(1003), Qt::Key_Right);
    QTest::keyClick(dialog.Button(1004), Qt::Key_Down);
    EXPECT_EQ(RadioStates(dialog), (std::vector<bool>{true, false, false, false})) << "wraps inside the group";
    QTest::keyClick(dialog.Button(1001), Qt::Key_Up);
    EXPECT_EQ(RadioStates(dialog), (std::vector<bool>{false, false, false, true}));
}

// Click and Space each toggle the box; BST_INDETERMINATE reads back as 1 from GetCheck, and
// SetCheck on a push button leaves it unchecked.
TEST(SkinButtonTest, CheckBoxTogglesAndTakesIndeterminateAsChecked)
{
    TestApplication();
    ButtonDialog dialog;
    dialog.Create(nullptr);
    CSkinButton* check = dialog.Button(1005);
    // m_bCheckLook is set from the BS_AUTOCHECKBOX style of row 1005.
    EXPECT_TRUE(check->m_bCheckLook);
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, 6));
    EXPECT_TRUE(check->GetCheckState());
    QTest::keyClick(check, Qt::Key_Space);
    EXPECT_FALSE(check->GetCheckState());
    check->SetCheck(BST_INDETERMINATE);
    EXPECT_EQ(check->GetCheck(), 1);
    CSkinButton* push = dialog.Button(1006);
    push->SetCheck(BST_CHECKED);
    EXPECT_FALSE(push->GetCheckState()) << "push buttons keep no check state";
}

// The slider and the edit are tied to check box 1005; the slider is switched through its own
// slider enabling while its window stays enabled, and the edit is switched as a widget.
TEST(SkinButtonTest, DependentsFollowTheCheckStateAndTheButtonsOwnEnabling)
{
    TestApplication();
    ButtonDialog dialog;
    dialog.Create(nullptr);
    auto* slider = static_cast<CSkinSlider*>(dialog.FindSkinControl(1009));
    QWidget* edit = dialog.GetSkinControl(1008);
    dialog.AddDependentWindow(1005, slider);
    dialog.AddDependentWindow(1005, edit);
    CSkinButton* check = dialog.Button(1005);
    check->SetCheck(BST_CHECKED);
    EXPECT_TRUE(slider->IsSliderEnabled());
    EXPECT_TRUE(edit->isEnabled());
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, 6));
    EXPECT_FALSE(slider->IsSliderEnabled());
    EXPECT_TRUE(slider->isEnabled()) << "the slider's window stays enabled";
    EXPECT_FALSE(edit->isEnabled());
    check->setEnabled(true);  // no change, nothing happens
    EXPECT_FALSE(edit->isEnabled());
    check->setEnabled(false);
    check->setEnabled(true);
    // A disable followed by an enable of the button turns dependents on even though the box is
    // unchecked.
    EXPECT_TRUE(edit->isEnabled()) << "re-enabling enables dependents even when unchecked";
    EXPECT_TRUE(slider->IsSliderEnabled());
    // A disabled owner window (a running operation) leaves the dependents alone.
    check->SetCheck(BST_UNCHECKED);
    // Toggling the whole dialog does not count as the button's own enabling, so the unchecked box
    // leaves the slider off.
    dialog.setEnabled(false);
    dialog.setEnabled(true);
    EXPECT_FALSE(slider->IsSliderEnabled());
}

TEST(SkinButtonTest, ADisabledButtonPassesTheFocusOn)
{
    TestApplication();
    ButtonDialog dialog;
    dialog.Create(nullptr);
    dialog.activateWindow();
    CSkinButton* push = dialog.Button(1006);
    push->setFocus();
    // The dialog must be active before the push button can hold focus, so the test waits up to a
    // second for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return push->hasFocus(); }, 1000));
    push->setEnabled(false);
    EXPECT_FALSE(push->hasFocus());
    EXPECT_NE(dialog.focusWidget(), push);
}

// Samples the middle column at rows 0, 3 and 4 and a gradient pixel near the left edge while the
// state flags change one at a time; each read sees the flags just set.
TEST(SkinButtonTest, PushButtonBodyFollowsItsState)
{
    TestApplication();
    ButtonDialog dialog;
    dialog.Create(nullptr);
    CSkinButton* push = dialog.Button(1006);
    const int h = push->height();
    auto body = [&](int y) { return PixelOf(push, push->width() / 2, y); };
    EXPECT_EQ(body(0), SkinPalette::kPanel);
    EXPECT_EQ(body(3), RGB(30, 31, 32)) << "outer frame";
    EXPECT_EQ(body(4), RGB(159, 163, 176)) << "inner frame";
    // The body gradient at (2, 6) equals step 3 of a gradient h - 6 pixels tall between the two
    // colours.
    EXPECT_EQ(PixelOf(push, 2, 6), GradientColorAt(3, h - 6, RGB(205, 207, 213), RGB(125, 129, 139)));
    push->m_bHover = true;
    EXPECT_EQ(body(4), RGB(106, 165, 236));
    push->m_bAccent = true;
    EXPECT_EQ(body(4), RGB(239, 109, 107));
    push->m_bHover = false;
    // The state order here is hover with accent, then highlighted with accent, then highlighted
    // alone, each with its own inner frame colour.
    push->m_bHighlighted = true;
    EXPECT_EQ(body(4), RGB(231, 143, 140));
    push->m_bAccent = false;
    EXPECT_EQ(body(4), RGB(140, 188, 230)) << "highlighted looks pressed";
    push->setDown(true);
    // Pressed uses its own gradient pair, checked at the same point as the normal one.
    EXPECT_EQ(PixelOf(push, 2, 6), GradientColorAt(3, h - 6, RGB(192, 216, 239), RGB(98, 140, 176)));
    push->setDown(false);
    push->setEnabled(false);
    EXPECT_EQ(body(3), RGB(63, 67, 76));
    // A disabled footer button sits on the window colour instead of the panel colour at row 0.
    push->m_bFooter = true;
    EXPECT_EQ(body(0), SkinPalette::kWindow);
}

// All points are relative to the right edge and the vertical centre, so the checks do not depend
// on the pixel size of the 12 x 14 dlu button.
TEST(SkinButtonTest, ArrowButtonDrawsOnlyATriangleThatShiftsWhenPressed)
{
    TestApplication();
    ButtonDialog dialog;
    dialog.Create(nullptr);
    CSkinButton* arrow = dialog.Button(1007);
    const int w = arrow->width();
    const int cy = arrow->height() / 2;
    EXPECT_EQ(PixelOf(arrow, w - 5, cy - 3), SkinPalette::kBlack);
    EXPECT_EQ(PixelOf(arrow, w - 2, cy), SkinPalette::kBlack);
    EXPECT_EQ(PixelOf(arrow, w - 2, cy - 1), SkinPalette::kPanel);
    EXPECT_EQ(PixelOf(arrow, w - 6, cy), SkinPalette::kPanel);
    EXPECT_TRUE(arrow->m_bArrow);
    // Pressing moves the triangle one pixel right and one down: (w - 5, cy - 3) turns to panel and
    // (w - 4, cy - 2) becomes black.
    arrow->setDown(true);
    EXPECT_EQ(PixelOf(arrow, w - 5, cy - 3), SkinPalette::kPanel);
    EXPECT_EQ(PixelOf(arrow, w - 4, cy - 2), SkinPalette::kBlack);
}

TEST(SkinButtonTest, CheckBoxShowsItsTickAndRadioItsDot)
{
    TestApplication();
    ButtonDialog dialog;
    dialog.Create(nullptr);
    CSkinButton* check = dialog.Button(1005);
    EXPECT_EQ(PixelOf(check, 0, 2), RGB(30, 31, 32)) << "box frame";
    EXPECT_NE(PixelOf(check, 3, 2 + 5), RGB(30, 31, 32));
    check->SetCheck(BST_CHECKED);
    // The tick points are given relative to the box, which starts two rows down; (9, 5) must stay
    // unmarked so the tick is not a filled block.
    for (auto [column, row] : {std::pair{3, 4}, {6, 5}, {9, 2}, {9, 4}})
        EXPECT_EQ(PixelOf(check, column, 2 + row), RGB(30, 31, 32)) << column << "," << row;
    EXPECT_NE(PixelOf(check, 9, 2 + 5), RGB(30, 31, 32));
    CSkinButton* radio = dialog.Button(1001);
    radio->SetCheck(BST_CHECKED);
    // (1, 3) is outside the radio's rounded outline, while (2, 3) is already on it; (4, 6) is a
    // corner the dot leaves out.
    EXPECT_EQ(PixelOf(radio, 1, 3), SkinPalette::kPanel) << "clipped corner";
    EXPECT_EQ(PixelOf(radio, 2, 3), RGB(30, 31, 32));
    EXPECT_EQ(PixelOf(radio, 5, 6), RGB(30, 31, 32)) << "dot";
    EXPECT_NE(PixelOf(radio, 4, 6), RGB(30, 31, 32)) << "dot corner";
}
