/*
 * Reparents a control onto the placeholder's rectangle, gives it the fixed child id and child
 * styles, and shows it.
 */
#include "ui/PlaceholderControl.h"

#include "platform/qt/ControlProperties.h"
#include "platform/qt/WinConstants.h"
#include "res/Resource.h"

#include <QWidget>

bool CreateOverPlaceholder(QWidget* control, QWidget* parent, QWidget* placeholder)
{
    if (!control || !parent || !placeholder)
        return false;
    // Both points are mapped through the top-level window, so parent need not be the placeholder's
    // own parent.
    const QPoint inWindow = placeholder->mapTo(placeholder->window(), QPoint(0, 0));
    const QPoint inParent = parent->mapFrom(parent->window(), inWindow);
    control->setParent(parent);
    control->setGeometry(QRect(inParent, placeholder->size()));
    SetDlgCtrlID(control, IDC_CREATED_OVER);
    SetWindowStyle(control, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0);
    control->show();
    return true;
}
