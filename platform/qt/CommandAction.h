#pragma once
// Commands are QActions that carry the command id of the original design, so menus, toolbars
// and popup menus can report "which command" as an int.

#include <QString>

class QAction;
class QMenu;
class QObject;
class QWidget;

QAction* CreateCommandAction(int commandId, const QString& text, QObject* parent);
void SetCommandId(QAction* action, int commandId);
// 0 for a null action or one without an id.
int CommandIdOf(const QAction* action);
// The first action of the menu (or its submenus) with that id.
QAction* FindCommandAction(const QMenu* menu, int commandId);

// Shows the popup at screen point (x, y) and returns the chosen command id, 0 when dismissed.
// Only the TPM_RETURNCMD | TPM_NONOTIFY use exists: the owner is never sent the command.
int XtTrackPopup(QMenu* menu, unsigned flags, int x, int y, QWidget* owner);
