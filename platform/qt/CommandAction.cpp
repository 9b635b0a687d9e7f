/*
 * Keeps a command id on each QAction as a dynamic property, so ids can be read back, searched for
 * through nested menus, and returned from popups.
 */
#include "platform/qt/CommandAction.h"

#include <QAction>
#include <QMenu>
#include <QVariant>

namespace {
constexpr const char* kCommandIdProperty = "halvoraCommandId";
}

QAction* CreateCommandAction(int commandId, const QString& text, QObject* parent)
{
    auto* action = new QAction(text, parent);
    SetCommandId(action, commandId);
    return action;
}

void SetCommandId(QAction* action, int commandId) { action->setProperty(kCommandIdProperty, commandId); }

// An action without the property gives an invalid QVariant, which toInt turns into 0.
int CommandIdOf(const QAction* action) { return action ? action->property(kCommandIdProperty).toInt() : 0; }

QAction* FindCommandAction(const QMenu* menu, int commandId)
{
    // Searches depth first, checking an action before its submenu, so the first match in menu
    // order wins.
    for (QAction* action : menu->actions()) {
        if (CommandIdOf(action) == commandId)
            return action;
        if (action->menu())
            if (QAction* found = FindCommandAction(action->menu(), commandId))
                return found;
    }
    return nullptr;
}

int XtTrackPopup(QMenu* menu, unsigned /*flags*/, int x, int y, QWidget* /*owner*/)
{
    // exec returns null when the popup is dismissed, and CommandIdOf turns that into 0.
    return menu ? CommandIdOf(menu->exec(QPoint(x, y))) : 0;
}
