/*
 * Paints docking-pane captions, close glyphs and tabs onto a CDC, using a colour table that
 * RefreshMetrics fills from kDockingPaneEntries and that the constructor loads once. DrawCaption
 * chooses the docked or floating frame and gradient, adds the gripper dots, and then draws the
 * title, which ends before the caption buttons.
 */
#include "platform/qt/DockingPaneTheme.h"

#include "platform/qt/CommandBarsTheme.h"
#include "platform/qt/Dc.h"
#include "platform/qt/XtDraw.h"

#include <algorithm>

using namespace ThemeColorTable;

namespace {
constexpr int kLargeCaptionText = 18;
constexpr int kGripStripWidth = 6;
}  // namespace

CDockingPaneTheme::CDockingPaneTheme() { RefreshMetrics(); }

void CDockingPaneTheme::RefreshMetrics()
{
    // The base colours are refreshed first, and then the docking entries overwrite their indices.
    m_colors.RefreshColors();
    for (const ThemeColorEntry& entry : kDockingPaneEntries)
        m_colors.SetColor(entry.index, entry.color);
}

int CDockingPaneTheme::CaptionHeight(int textHeight)
{
    // Text 18 pixels or taller gets a caption two pixels taller than the text (20 gives 22);
    // smaller text uses the fixed kCaptionHeight.
    return textHeight >= kLargeCaptionText ? textHeight + 2 : kCaptionHeight;
}

COLORREF CDockingPaneTheme::CaptionTextColor(bool active) const
{
    return GetColor(active ? kBarText : kBarGrayText);
}

void CDockingPaneTheme::DrawDockedCaption(CDC* dc, const CRect& caption) const
{
    dc->FrameRect(caption, GetColor(kFrame));
    CRect band = caption;
    // Two inner frames follow the outer one, each one pixel further in, and one more deflate
    // leaves the gradient only the area inside them.
    for (int i = 0; i < 2; ++i) {
        band.DeflateRect(1, 1);
        dc->FrameRect(band, kCaptionInnerFrame);
    }
    band.DeflateRect(1, 1);
    XtGradientFill(dc, band, kCaption.first, kCaption.second, false);
    const CRect grip(caption.left + 3, caption.top, caption.left + 3 + kGripStripWidth, caption.bottom);
    CCommandBarsTheme::DrawGripperDots(dc, grip, true, GetColor(kGripperLight), GetColor(kGripperDark));
}

void CDockingPaneTheme::DrawFloatingCaption(CDC* dc, const CRect& caption) const
{
    dc->FillSolidRect(caption, kFloatingCaptionBack);
    CRect band = caption;
    band.DeflateRect(1, 1);
    // The corner clip is set inside a SaveDC and RestoreDC(-1) pair, so it does not affect the
    // gripper or title drawn afterwards.
    dc->SaveDC();
    XtClipCorners(dc, band.left, band.top, band.right, band.bottom);
    XtGradientFill(dc, band, kFloatingCaption.first, kFloatingCaption.second, false);
    dc->RestoreDC(-1);
    const CRect grip(caption.left + 5, caption.top, caption.left + 5 + kGripStripWidth, caption.bottom);
    CCommandBarsTheme::DrawGripperDots(dc, grip, true, GetColor(kGripperLight), GetColor(kGripperDark));
}

void CDockingPaneTheme::DrawCaption(CDC* dc, const CRect& caption, const QString& title, bool active, bool floating,
                                    int buttonsLeft) const
{
    if (caption.IsRectEmpty())
        return;
    if (floating)
        DrawFloatingCaption(dc, caption);
    else
        DrawDockedCaption(dc, caption);
    // The title stops two pixels before the buttons or the caption's right edge, whichever is
    // further left; an empty text box skips the title.
    CRect text(caption.left + kTitleInset, caption.top, std::min(buttonsLeft, caption.right) - 2, caption.bottom);
    if (text.IsRectEmpty())
        return;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(CaptionTextColor(active));
    dc->DrawText(title, &text, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void CDockingPaneTheme::DrawCloseGlyph(CDC* dc, int x, int y, COLORREF color)
{
    // Each pass draws both diagonals of an X, and the second pass is shifted one pixel right,
    // which makes the strokes two pixels wide.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < kCloseGlyphSize; ++i) {
            dc->SetPixel(x + pass + i, y + i, color);
            dc->SetPixel(x + pass + kCloseGlyphSize - 1 - i, y + i, color);
        }
}

void CDockingPaneTheme::DrawTab(CDC* dc, const CRect& tab, const QString& label, bool selected, bool atBottom) const
{
    if (selected) {
        dc->FillSolidRect(tab, GetColor(kActiveCaption));
    } else {
        const COLORREF line = GetColor(kTabLine);
        // An unselected tab gets both side lines plus one edge line: the bottom row when atBottom,
        // otherwise the top row.
        const int edge = atBottom ? tab.bottom - 1 : tab.top;
        dc->FillSolidRect(CRect(tab.left, tab.top, tab.left + 1, tab.bottom), line);
        dc->FillSolidRect(CRect(tab.right - 1, tab.top, tab.right, tab.bottom), line);
        dc->FillSolidRect(CRect(tab.left, edge, tab.right, edge + 1), line);
    }
    CRect text(tab.left + kTabLabelInset, tab.top, tab.right - kTabLabelInset, tab.bottom);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(GetColor(selected ? kHighlightText : kButtonText));
    dc->DrawText(label, &text, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}
