#pragma once
// The Customize sheet (command 35001): the commands page (the menus' categories, "All
// Commands", "Built-in Menus" and "New Menu", each command dragged onto a toolbar or onto a
// menu's title), the toolbars page (show, hide, new, rename, reset) and the options page. The
// bars stay in customize mode while it is open; it runs modally, yet lets drags reach the bars.

#include "app/MainMenu.h"

#include <QDialog>

#include <functional>

class CCommandBarsCustomizer;
class QAction;
class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QTabWidget;

class CCustomizeSheet : public QDialog {
    Q_OBJECT

public:
    using ActionLookup = std::function<QAction*(int commandId)>;

    CCustomizeSheet(CCommandBarsCustomizer* bars, std::span<const MenuPopup> menus, ActionLookup lookup,
                    QWidget* parent);

    // Shows the sheet and returns when it is closed; the bars take no other input meanwhile.
    int DoModal();

    QListWidget* Categories() const { return m_pCategories; }
    QListWidget* Commands() const { return m_pCommands; }
    QListWidget* ToolBarList() const { return m_pToolBars; }
    QTabWidget* Pages() const { return m_pPages; }
    // The toolbars page's buttons act on the selected bar; the titles are asked through this.
    std::function<QString(const QString& question, const QString& proposal)> m_askName;

private:
    QWidget* MakeCommandsPage();
    QWidget* MakeToolBarsPage();
    QWidget* MakeOptionsPage();
    void ShowCategory(int row);
    void AddCommandItem(int commandId);
    void RefreshToolBars();
    void OnToolBarChecked(QListWidgetItem* item);
    void OnNewToolBar();
    void OnRenameToolBar();
    void OnResetToolBar();
    void OnOptionChanged();
    QString AskName(const QString& question, const QString& proposal);

    CCommandBarsCustomizer* m_pBars;
    std::span<const MenuPopup> m_menus;
    ActionLookup m_lookup;
    QTabWidget* m_pPages = nullptr;
    QListWidget* m_pCategories = nullptr;
    QListWidget* m_pCommands = nullptr;
    QListWidget* m_pToolBars = nullptr;
    QCheckBox* m_pScreenTips = nullptr;
    QCheckBox* m_pShortcutsInTips = nullptr;
    QCheckBox* m_pLargeIcons = nullptr;
    bool m_bRefreshing = false;
};
