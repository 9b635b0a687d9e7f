#include "ui/WindowPlacement.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

QPoint CentredClientPosition(const QRect& parentFrame, const QSize& clientSize, const QMargins& frame,
                             const QRect& screenArea)
{
    QRect outer(QPoint(0, 0), clientSize.grownBy(frame));
    outer.moveCenter(parentFrame.center());
    // Right and bottom edges first, so that the left and top ones win when it cannot fit.
    outer.moveLeft(std::max(screenArea.left(), std::min(outer.left(), screenArea.right() + 1 - outer.width())));
    outer.moveTop(std::max(screenArea.top(), std::min(outer.top(), screenArea.bottom() + 1 - outer.height())));
    return outer.topLeft() + QPoint(frame.left(), frame.top());
}

QMargins WindowFrameMargins(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

QMargins CentreOverParentWindow(QWidget* window)
{
    const QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    const QScreen* screen = parent ? parent->screen() : window->screen();
    if (!parent || !parent->isVisible() || !screen)
        return {};
    QMargins frame = WindowFrameMargins(window);
    if (frame.isNull())
        frame = WindowFrameMargins(parent);
    // Placed by its client area: a move() by the frame's corner would put the client there while
    // the window manager has not framed the window yet, and its title bar above the screen.
    const QPoint at = CentredClientPosition(parent->frameGeometry(), window->size(), frame, screen->availableGeometry());
    window->setGeometry(QRect(at, window->size()));
    return frame;
}
