#pragma once
// The skin's two-colour linear gradient: first colour exact at the left (top) edge, the
// second approached towards the right (bottom) edge, filled one column (row) at a time.

#include "platform/qt/WinTypes.h"

class CDC;

void FillGradientRect(CDC* dc, const CRect* rect, COLORREF first, COLORREF second, bool horizontal);

// The colour of one column (row) at offset from the rectangle's edge, length its extent.
COLORREF GradientColorAt(int offset, int length, COLORREF first, COLORREF second);
