#pragma once
// The command-bar kit's small drawing helpers that the skin uses.

#include "platform/qt/WinTypes.h"

class CDC;

// Excludes the rectangle's four corner pixels from the clip region (the bottom ones together
// with the row below the rectangle), so fills and frames get rounded-off corners.
void XtClipCorners(CDC* dc, int left, int top, int right, int bottom);

// Two-colour gradient, horizontal or vertical (the kit's fill; same rule as the skin's).
void XtGradientFill(CDC* dc, const CRect& rect, COLORREF first, COLORREF second, bool horizontal);
