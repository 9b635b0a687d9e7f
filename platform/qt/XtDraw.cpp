/*
 * Thin wrappers over the device context: one removes a rectangle's four corner pixels from the
 * clip region, and the other passes a two-colour fill straight to FillGradientRect.
 */
#include "platform/qt/XtDraw.h"

#include "platform/qt/Dc.h"
#include "platform/qt/FillGradientRect.h"

void XtClipCorners(CDC* dc, int left, int top, int right, int bottom)
{
    dc->ExcludeClipRect({left, top, left + 1, top + 1});
    dc->ExcludeClipRect({right - 1, top, right, top + 1});
    dc->ExcludeClipRect({left, bottom - 1, left + 1, bottom + 1});
    dc->ExcludeClipRect({right - 1, bottom - 1, right, bottom + 1});
}

void XtGradientFill(CDC* dc, const CRect& rect, COLORREF first, COLORREF second, bool horizontal)
{
    FillGradientRect(dc, &rect, first, second, horizontal);
}
