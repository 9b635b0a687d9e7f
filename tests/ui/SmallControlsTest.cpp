/*
 * Tests three small skinned controls against one template: a hidden static placeholder, a list box
 * and a read-only edit. Each test creates its own CSkinDialog from that template before working on
 * its control.
 */
#include "platform/qt/ControlProperties.h"
#include "platform/qt/FillGradientRect.h"
#include "platform/qt/WinConstants.h"
#include "res/Resource.h"
#include "ui/GradientBar.h"
#include "ui/SkinDialog.h"
#include "ui/SkinEdit.h"
#include "ui/SkinListBox.h"

#include "UiTestSupport.h"

#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {
constexpr unsigned kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
const DialogControlRow kRows[] = {
    {1201, ControlKind::Static, "", 10, 10, 100, 10, WS_CHILD, 0},
    {1202, ControlKind::ListBox, "", 10, 30, 100, 50, kChild, WS_EX_CLIENTEDGE},
    {1203, ControlKind::Edit, "fixed", 120, 10, 40, 12, kChild | ES_READONLY, WS_EX_CLIENTEDGE},
};
const DialogTemplate kTemplate = {900, 200, 100, WS_POPUP | WS_CAPTION, "Small", kRows};
}  // namespace

TEST(GradientBarTest, SitsOverItsPlaceholderAndPaintsTheGradientInAFrame)
{
    TestApplication();
    CSkinDialog dialog(&kTemplate);
    dialog.Create(nullptr);
    QWidget* placeholder = dialog.GetDlgItem(1201);
    CGradientBar bar;
    // CreateOver copies the placeholder's geometry and gives the bar the id IDC_CREATED_OVER
    // rather than the placeholder's id.
    ASSERT_TRUE(bar.CreateOver(&dialog, placeholder));
    EXPECT_EQ(bar.geometry(), placeholder->geometry());
    EXPECT_EQ(GetDlgCtrlID(&bar), IDC_CREATED_OVER);
    EXPECT_TRUE(bar.isVisible());
    bar.SetColors(RGB(255, 0, 0), RGB(0, 0, 255), true);
    const QImage image = bar.grab().toImage();
    // Column 0 is the black frame. Column 1 is the first gradient column, computed by
    // GradientColorAt across the width.
    EXPECT_EQ(ColorRefFromColor(image.pixelColor(0, 5)), RGB(0, 0, 0));
    EXPECT_EQ(ColorRefFromColor(image.pixelColor(1, 5)), GradientColorAt(1, bar.width(), RGB(255, 0, 0), RGB(0, 0, 255)));
    // Next to the right frame the colour is nearly the end colour, so it is checked with a
    // tolerance rather than exactly.
    const QColor right = image.pixelColor(bar.width() - 2, 5);
    EXPECT_LT(right.red(), 5);
    EXPECT_GT(right.blue(), 250);
    // False turns the gradient vertical, so row 1 is computed across the height instead.
    bar.SetColors(RGB(255, 0, 0), RGB(0, 0, 255), false);
    EXPECT_EQ(ColorRefFromColor(bar.grab().toImage().pixelColor(bar.width() - 2, 1)),
              GradientColorAt(1, bar.height(), RGB(255, 0, 0), RGB(0, 0, 255)));
}

TEST(SkinListBoxTest, TakesTheTemplatesPlaceAndKeepsItsStrings)
{
    TestApplication();
    CSkinDialog dialog(&kTemplate);
    dialog.Create(nullptr);
    const QRect place = dialog.GetDlgItem(1202)->geometry();
    CSkinListBox list;
    // SubclassDlgItem puts the list in place of the template item, under the same id and geometry.
    ASSERT_TRUE(list.SubclassDlgItem(1202, &dialog));
    EXPECT_EQ(dialog.GetDlgItem(1202), &list);
    EXPECT_EQ(list.geometry(), place);
    EXPECT_EQ(list.AddString(QStringLiteral("first")), 0);
    EXPECT_EQ(list.AddString(QStringLiteral("second")), 1);
    EXPECT_EQ(list.InsertString(0, QStringLiteral("zero")), 0);
    // A fresh list has no selection, which reads as -1.
    EXPECT_EQ(list.GetCurSel(), -1);
    EXPECT_EQ(list.SetCurSel(2), 2);
    EXPECT_EQ(list.GetText(list.GetCurSel()), QStringLiteral("second"));
    // An index past the end selects nothing and returns -1. DeleteString returns the count left (3
    // strings become 2) or -1 for a bad index.
    EXPECT_EQ(list.SetCurSel(7), -1);
    EXPECT_EQ(list.DeleteString(0), 2);
    EXPECT_EQ(list.DeleteString(5), -1);
    list.ResetContent();
    EXPECT_EQ(list.GetCount(), 0);
    dialog.DestroyWindow();  // a member is not deleted with the window
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(SkinEditTest, AReadOnlyEditTakesNoInputButShowsProgramText)
{
    TestApplication();
    CSkinDialog dialog(&kTemplate);
    dialog.Create(nullptr);
    auto* edit = qobject_cast<CSkinEdit*>(dialog.FindSkinControl(1203));
    ASSERT_NE(edit, nullptr);
    // The ES_READONLY style sets m_bReadOnly while the Qt widget itself stays editable for
    // drawing. Typing and Backspace still change nothing, while text set by the program is shown.
    EXPECT_TRUE(edit->m_bReadOnly);
    EXPECT_FALSE(edit->isReadOnly()) << "drawn like the others";
    QTest::keyClicks(edit, QStringLiteral("typed"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("fixed"));
    dialog.SetControlText(1203, QStringLiteral("12.5"));
    EXPECT_EQ(edit->text(), QStringLiteral("12.5"));
}
