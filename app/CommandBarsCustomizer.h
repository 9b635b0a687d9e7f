#pragma once
// The toolbars and the menu bar as the user customises them: new toolbars, buttons dragged on
// and off, commands dropped on a menu's title, new menus, and the options (screen tips, keys in
// the tips, large icons). While the Customize sheet is open the bars are in customize mode:
// buttons are dragged instead of pressed and menus do not open.

#include "app/BarCustomization.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <span>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;
class QMimeData;
class QToolBar;

// What a drag from the sheet or a toolbar carries.
inline constexpr char kCommandMimeType[] = "application/x-halvora-command";

class CCommandBarsCustomizer : public QObject {
    Q_OBJECT

public:
    using ActionLookup = std::function<QAction*(int commandId)>;

    // builtInMenus: how many of the menu bar's menus are the program's own; lookup gives the
    // action of a command id (null for an unknown id).
    CCommandBarsCustomizer(QMainWindow* frame, int builtInMenus, ActionLookup lookup);

    // The bars as they are made at every start, before any customisation.
    void SetDefaults(const BarCustomization& defaults) { m_defaults = defaults; }
    const BarCustomization& Defaults() const { return m_defaults; }

    BarCustomization Capture() const;
    void Apply(const BarCustomization& customization);
    void Reset() { Apply(m_defaults); }

    // Toolbars in the order the sheet lists them.
    std::vector<QToolBar*> ToolBars() const;
    bool IsBuiltIn(const QToolBar* bar) const;
    QToolBar* NewToolBar(const QString& title);
    void RenameToolBar(QToolBar* bar, const QString& title);
    // A built-in bar gets its first buttons back; a new one is emptied.
    void ResetToolBar(QToolBar* bar);
    QMenu* NewMenu(const QString& title);
    QList<QMenu*> Menus() const;

    const BarOptions& Options() const { return m_options; }
    void SetOptions(const BarOptions& options);

    void SetCustomizeMode(bool on);
    bool IsCustomizeMode() const { return m_bCustomizing; }

    // Mime data for a command, a menu of the bar, or a new menu.
    static QMimeData* CommandMime(int commandId);
    static QMimeData* MenuMime(int menuIndex);
    static QMimeData* NewMenuMime();

    // What a drop of mime at pos (in the widget's coordinates) on a toolbar or on the menu bar
    // does; false when it does nothing there.
    bool DropOnToolBar(QToolBar* bar, const QMimeData* mime, const QPoint& pos);
    bool DropOnMenuBar(const QMimeData* mime, const QPoint& pos);

signals:
    // A bar was added, renamed or changed; the sheet refreshes its lists.
    void BarsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolBar* AddToolBar(const QString& name, const QString& title);
    void FillToolBar(QToolBar* bar, std::span<const int> items);
    QAction* ItemAction(int item) const;
    int ItemCode(QAction* action) const;
    void RemoveAddedMenuCommands();
    void ApplyTips();
    bool HandleCustomizeEvent(QObject* watched, QEvent* event);
    void StartButtonDrag(QToolBar* bar, QAction* action);
    QToolBar* ToolBarOfButton(QObject* watched) const;

    QMainWindow* m_pFrame;
    int m_nBuiltInMenus;
    ActionLookup m_lookup;
    BarCustomization m_defaults;
    BarOptions m_options;
    std::vector<QPointer<QToolBar>> m_customBars;
    std::vector<QPointer<QMenu>> m_newMenus;
    bool m_bCustomizing = false;
    QPoint m_pressPoint;
    QPointer<QWidget> m_pressedButton;
    QPointer<QToolBar> m_pDropBar;  // where the last drop of a button drag landed
};
