#pragma once
// A control that pans or drags something tells its dialog with WM_HSCROLL (a scroll code and
// no value), posted, so the dialog handles it after the control's mouse handler returns.

class QWidget;

void PostScrollToParent(QWidget* control, int code);
