/*
 * Fills a rectangle with a two-colour gradient one pixel line at a time, colouring each line by
 * its offset within the whole rectangle. Only lines inside the clip box are drawn, but offsets
 * still count from the rectangle's edge, so a clipped fill matches the same part of a full one.
 */
#include "platform/qt/FillGradientRect.h"

#include "platform/qt/Dc.h"

#include <algorithm>

namespace {
int MixChannel(float t, int first, int second)
{
    const float value = t * static_cast<float>(first) + (1.0f - t) * static_cast<float>(second);
    // The min keeps float rounding from going above 255.
    return std::min(255, static_cast<int>(value));
}
}  // namespace

COLORREF GradientColorAt(int offset, int length, COLORREF first, COLORREF second)
{
    const float extent = static_cast<float>(length > 0 ? length : 1);
    // For length 10: offset 0 gives t 1 (exactly first), offset 5 gives 0.5, and offset 9 gives
    // 0.1, so second is never fully reached.
    const float t = 1.0f - static_cast<float>(offset) / extent;
    return RGB(MixChannel(t, GetRValue(first), GetRValue(second)), MixChannel(t, GetGValue(first), GetGValue(second)),
               MixChannel(t, GetBValue(first), GetBValue(second)));
}

void FillGradientRect(CDC* dc, const CRect* rect, COLORREF first, COLORREF second, bool horizontal)
{
    if (!dc || !rect || rect->IsRectEmpty())
        return;
    // Equal colours need no per-line loop.
    if (first == second) {
        dc->FillSolidRect(*rect, first);
        return;
    }
    const CRect clip = dc->GetClipBox();
    const CRect work = clip.IsRectEmpty() ? *rect : clip.Intersected(*rect);
    if (horizontal) {
        for (int x = work.left; x < work.right; ++x)
            dc->FillSolidRect(x, work.top, 1, work.Height(), GradientColorAt(x - rect->left, rect->Width(), first, second));
    } else {
        for (int y = work.top; y < work.bottom; ++y)
            dc->FillSolidRect(work.left, y, work.Width(), 1, GradientColorAt(y - rect->top, rect->Height(), first, second));
    }
}
