/*
 * Posts a horizontal-scroll notice carrying the code and a zero value.
 */
#include "ui/ScrollToParent.h"

#include "platform/qt/HScrollEvent.h"

void PostScrollToParent(QWidget* control, int code) { PostHScroll(control, code, 0); }
