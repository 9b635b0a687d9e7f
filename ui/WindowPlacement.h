#pragma once
// Where a top-level window goes so that it shows whole, title bar included, centred over the
// window it was opened from. The window manager adds its frame around the client area, at times
// only after the window is mapped: until then the frame is taken to be the parent's, which the
// same window manager drew.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The client area's top-left for a window of clientSize inside frame margins, its frame centred
// on parentFrame and moved inside screenArea; a frame larger than the area keeps its top-left
// corner (the title bar and the window's menu) on the screen.
QPoint CentredClientPosition(const QRect& parentFrame, const QSize& clientSize, const QMargins& frame,
                             const QRect& screenArea);

// The margins the window manager's frame adds around window's client area; null while it has none.
QMargins WindowFrameMargins(const QWidget* window);

// Centres window (a top-level) over its parent's window, whole within the parent's screen; the
// frame margins it reckoned with.
QMargins CentreOverParentWindow(QWidget* window);
