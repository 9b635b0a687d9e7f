/*
 * Checks three helpers: colour lookup through a settable table, menu actions tagged with command
 * ids, and removal of & mnemonic markers.
 */
#include "platform/qt/CommandAction.h"
#include "platform/qt/WindowText.h"
#include "platform/qt/XtColorManager.h"

#include "QtTestApp.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

TEST(XtColorManagerTest, IndicesAboveTheTableAreColoursThemselves)
{
    XtColorManager colors;
    // 57 lies past the table while 56 is inside it, so 57 and an RGB value come back as given.
    EXPECT_EQ(colors.GetColor(57), 57u);
    EXPECT_EQ(colors.GetColor(RGB(1, 2, 3)), RGB(1, 2, 3));
    const int indices[] = {12, 56, 99};
    const COLORREF values[] = {RGB(102, 107, 121), RGB(189, 211, 247), RGB(9, 9, 9)};
    const COLORREF before = colors.GetColor(13);
    // Only 12 and 56 change; 13 keeps its colour and 99, past the table, still reads as itself.
    colors.SetColors(3, indices, values);
    EXPECT_EQ(colors.GetColor(12), RGB(102, 107, 121));
    EXPECT_EQ(colors.GetColor(56), RGB(189, 211, 247));
    EXPECT_EQ(colors.GetColor(13), before);
    EXPECT_EQ(colors.GetColor(99), 99u);
    // RefreshColors discards the colour set for 12.
    colors.RefreshColors();
    EXPECT_NE(colors.GetColor(12), RGB(102, 107, 121));
}

TEST(CommandActionTest, ActionsCarryTheirCommandIds)
{
    TestApplication();
    QMenu menu;
    QMenu* sub = menu.addMenu(QStringLiteral("Sub"));
    menu.addAction(CreateCommandAction(32806, QStringLiteral("Reset Layout"), &menu));
    QAction* nested = CreateCommandAction(57600, QStringLiteral("New"), sub);
    sub->addAction(nested);
    // The search descends into submenus: 57600 was added to sub, not to menu.
    EXPECT_EQ(CommandIdOf(FindCommandAction(&menu, 57600)), 57600);
    EXPECT_EQ(FindCommandAction(&menu, 57600), nested);
    EXPECT_EQ(FindCommandAction(&menu, 1), nullptr);
    EXPECT_EQ(CommandIdOf(nullptr), 0);
    // A submenu's own action, like null, has command id 0.
    EXPECT_EQ(CommandIdOf(sub->menuAction()), 0);
}

TEST(WindowTextTest, StripMnemonicsKeepsDoubledAmpersands)
{
    EXPECT_EQ(StripMnemonics(QStringLiteral("&Ok")), QStringLiteral("Ok"));
    EXPECT_EQ(StripMnemonics(QStringLiteral("Pen && Ink")), QStringLiteral("Pen & Ink"));
    EXPECT_EQ(StripMnemonics(QStringLiteral("trailing&")), QStringLiteral("trailing"));
    EXPECT_EQ(StripMnemonics(QStringLiteral("plain")), QStringLiteral("plain"));
}
