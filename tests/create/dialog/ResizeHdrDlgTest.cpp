/*
 * Checks the Resize HDR dialog for a 6000 x 4000 original, run modally with every check made from
 * inside its loop. It covers how width, height, percentages and the slider follow each other, and
 * what Enter does on a field or a button. It also covers the ratio and interpolation choices and
 * which inputs OK refuses. The slider position counts tenths of a percent, so 1000 is the original
 * size and 100 is a tenth of it.
 */
#include "EditDialogFixture.h"

#include "create/dialog/ResizeHdrDlg.h"
#include "res/Resource.h"
#include "ui/SkinButton.h"
#include "ui/SkinSlider.h"

namespace {
class ResizeHdrDlgTest : public EditDialogTest {
protected:
    QString Text(int id) const { return Edit(m_dialog, id)->text(); }
    CSkinSlider* Slider() const { return qobject_cast<CSkinSlider*>(m_dialog.GetSkinControl(IDC_RESIZE_SLIDER)); }
    CSkinButton* Button(int id) const { return qobject_cast<CSkinButton*>(m_dialog.GetSkinControl(id)); }
    void ExpectFields(const char* width, const char* height, const char* widthPercent, const char* heightPercent)
    {
        EXPECT_EQ(Text(IDC_RESIZE_WIDTH), QString::fromLatin1(width));
        EXPECT_EQ(Text(IDC_RESIZE_HEIGHT), QString::fromLatin1(height));
        EXPECT_EQ(Text(IDC_RESIZE_WIDTH_PERCENT), QString::fromLatin1(widthPercent));
        EXPECT_EQ(Text(IDC_RESIZE_HEIGHT_PERCENT), QString::fromLatin1(heightPercent));
    }
    void DragSliderTo(int position)
    {
        // processEvents lets any queued reaction to the move run before the fields are read.
        Slider()->SetPosAndNotify(position);
        QCoreApplication::processEvents();
    }

    CResizeHdrDlg m_dialog{6000, 4000};
};
}  // namespace

TEST_F(ResizeHdrDlgTest, OpensAtTheOriginalSizeWithTheFocusInTheWidth)
{
    const int result = RunModal(m_dialog, [this]() {
        ExpectFields("6000", "4000", "100", "100");
        EXPECT_EQ(Slider()->GetPos(), 1000);
        EXPECT_EQ(Button(IDC_RESIZE_PRESERVE_RATIO)->GetCheck(), 1);
        EXPECT_EQ(Button(IDC_RESIZE_SMOOTH)->GetCheck(), 1);
        EXPECT_EQ(Button(IDC_RESIZE_BICUBIC)->GetCheck(), 0);
        EXPECT_EQ(m_dialog.focusWidget(), m_dialog.GetDlgItem(IDC_RESIZE_WIDTH));
        EXPECT_EQ(m_dialog.windowTitle(), QStringLiteral("Resize Original HDR Image"));
        m_dialog.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
}

// Typing 640 makes the height follow by the ratio; Enter in the field presses OK.
TEST_F(ResizeHdrDlgTest, TypedWidthDrivesTheOtherFieldsAndEnterPressesOk)
{
    const int result = RunModal(m_dialog, [this]() {
        Type(m_dialog, IDC_RESIZE_WIDTH, QStringLiteral("640"));
        // 640 / 6000 = 10.67 %, shown as 10 with the slider at 100, and the height 640 x 4000 /
        // 6000 = 426.67 is cut to 426.
        ExpectFields("640", "426", "10", "10");
        EXPECT_EQ(Slider()->GetPos(), 100);
        PressEnter(m_dialog.GetDlgItem(IDC_RESIZE_WIDTH));
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(m_dialog.m_nWidth, 640);
    EXPECT_EQ(m_dialog.m_nHeight, 426);
    // 0 goes with Smooth, the choice checked on opening.
    EXPECT_EQ(m_dialog.m_nInterpolation, 0);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(ResizeHdrDlgTest, EnterOnCancelCancels)
{
    const int result = RunModal(m_dialog, [this]() {
        QWidget* cancel = m_dialog.GetDlgItem(IDCANCEL);
        cancel->setFocus();
        PressEnter(cancel);
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(ResizeHdrDlgTest, SliderDragsGiveBackTheOriginalSize)
{
    RunModal(m_dialog, [this]() {
        DragSliderTo(100);
        ExpectFields("600", "400", "10", "10");
        // Detours to other positions first, so sizes rounded on the way must not carry into the
        // return to 1000.
        for (int position : {730, 110, 450})
            DragSliderTo(position);
        DragSliderTo(1000);
        ExpectFields("6000", "4000", "100", "100");
        m_dialog.EndDialog(IDCANCEL);
    });
}

TEST_F(ResizeHdrDlgTest, WithoutTheRatioAHeightChangesOnlyTheHeightFields)
{
    const int result = RunModal(m_dialog, [this]() {
        Button(IDC_RESIZE_PRESERVE_RATIO)->click();
        Button(IDC_RESIZE_BICUBIC)->click();
        Type(m_dialog, IDC_RESIZE_HEIGHT, QStringLiteral("1000"));
        // Without the ratio the height 1000 is 25 % of 4000, while the width, its percentage and
        // the slider stay at the original.
        ExpectFields("6000", "1000", "100", "25");
        EXPECT_EQ(Slider()->GetPos(), 1000);
        m_dialog.GetDlgItem(IDOK)->setFocus();
        PressEnter(m_dialog.GetDlgItem(IDOK));
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(m_dialog.m_nWidth, 6000);
    EXPECT_EQ(m_dialog.m_nHeight, 1000);
    // 1 goes with the Bi-Cubic choice clicked above.
    EXPECT_EQ(m_dialog.m_nInterpolation, 1);
}

// OK refuses what it cannot resize to, says why, and leaves the focus on the field.
TEST_F(ResizeHdrDlgTest, OkRefusesSizesOutsideTheLimitsAndNonNumbers)
{
    // Each case types text into field and presses OK, then expects the focus on blamed and a
    // message beginning with message; with the ratio kept, a height of 5000 % takes the width
    // along and the width is blamed.
    const struct {
        int field;
        const char* text;
        int blamed;
        const char* message;
    } cases[] = {
        {IDC_RESIZE_WIDTH, "0", IDC_RESIZE_WIDTH, "Invalid size"},
        {IDC_RESIZE_WIDTH, "1", IDC_RESIZE_HEIGHT, "Invalid size"},  // height trunc(4000 / 6000) = 0
        {IDC_RESIZE_HEIGHT_PERCENT, "5000", IDC_RESIZE_WIDTH, "Invalid size"},
        {IDC_RESIZE_HEIGHT, "12x", IDC_RESIZE_HEIGHT, "Please enter an integer."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        m_messages.clear();
        // A fresh dialog for each case, so no typing from the case before carries over.
        CResizeHdrDlg dialog(6000, 4000);
        const int result = RunModal(dialog, [&]() {
            Type(dialog, c.field, QString::fromLatin1(c.text));
            dialog.GetDlgItem(IDOK)->setFocus();
            PressEnter(dialog.GetDlgItem(IDOK));
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(c.blamed));
            dialog.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(result, IDCANCEL);
        ASSERT_EQ(m_messages.size(), 1u);
        // rfind at position 0 only matches at the start, so this checks that the message begins
        // with the expected text.
        EXPECT_EQ(m_messages[0].rfind(c.message, 0), 0u) << m_messages[0];
    }
}
