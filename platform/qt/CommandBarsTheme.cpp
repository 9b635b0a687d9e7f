/*
 * Paints the command-bar elements in GDI style through a CDC, mostly with solid rectangles,
 * two-colour gradients and single pixels. Colours come from two places: an XtColorManager table,
 * read with GetColor, holding the kit's colours overlaid with the program's entries, and fixed
 * ThemeColorTable constants used directly. The constructor calls RefreshMetrics, so the table and
 * the expand glyph are ready before any painting.
 */
#include "platform/qt/CommandBarsTheme.h"

#include "platform/qt/Dc.h"
#include "platform/qt/ExpandGlyph.h"
#include "platform/qt/XtDraw.h"

using namespace ThemeColorTable;

namespace {
// Docked toolbars keep this much of the dock bar at their start.
constexpr int kToolBarStartMargin = 3;

// Passes the pair's first and second colours to XtGradientFill as its two ends, with horizontal as
// its direction flag.
void FillPair(CDC* dc, const CRect& rect, ColorPair pair, bool horizontal)
{
    XtGradientFill(dc, rect, pair.first, pair.second, horizontal);
}

// Right and bottom are exclusive, so the far corners sit at right - 1 and bottom - 1.
void SetCornerPixels(CDC* dc, const CRect& rect, COLORREF color)
{
    dc->SetPixel(rect.left, rect.top, color);
    dc->SetPixel(rect.right - 1, rect.top, color);
    dc->SetPixel(rect.left, rect.bottom - 1, color);
    dc->SetPixel(rect.right - 1, rect.bottom - 1, color);
}

// A '>' two pixels thick and five high whose tip is at (x + 3, cy).
void DrawChevron(CDC* dc, int x, int cy, COLORREF color)
{
    // Step i draws the upper arm at row cy - 2 + i and the lower arm at cy + 2 - i, each 2 pixels
    // wide starting at x + i. At i = 2 both land on row cy at x + 2..x + 3, which forms the tip.
    for (int i = 0; i < 3; ++i) {
        dc->FillSolidRect(x + i, cy - 2 + i, 2, 1, color);
        dc->FillSolidRect(x + i, cy + 2 - i, 2, 1, color);
    }
}
}  // namespace

CCommandBarsTheme::CCommandBarsTheme() { RefreshMetrics(); }

void CCommandBarsTheme::RefreshMetrics()
{
    m_colors.RefreshColors();
    // The program's entries are written after RefreshColors, so they override the kit's colour at
    // the same index.
    for (const ThemeColorEntry& entry : kCommandBarEntries)
        m_colors.SetColor(entry.index, entry.color);
    m_expandGlyph = MaskedExpandGlyph(kGlyphDark, kGlyphLight);
}

void CCommandBarsTheme::FillDockBar(CDC* dc, const CRect& client) const { FillPair(dc, client, kDockBar, false); }

void CCommandBarsTheme::FillStatusBar(CDC* dc, const CRect& client) const { dc->FillSolidRect(client, kStatusBar); }

void CCommandBarsTheme::FillMenuBar(CDC* dc, const CRect& bar) const { FillPair(dc, bar, kDockBar, false); }

void CCommandBarsTheme::DrawToolBarBackground(CDC* dc, const CRect& bar, bool horizontal) const
{
    // The gradient direction flag is the opposite of the bar's orientation.
    FillPair(dc, bar, kDockBar, !horizontal);
    // The face skips the start margin along the bar and 1 pixel on each side across it, and runs
    // to the bar's far end.
    const CRect face = horizontal ? CRect(bar.left + kToolBarStartMargin, bar.top + 1, bar.right, bar.bottom - 1)
                                  : CRect(bar.left + 1, bar.top + kToolBarStartMargin, bar.right - 1, bar.bottom);
    if (face.IsRectEmpty())
        return;
    // SaveDC and RestoreDC(-1) confine the corner clipping to the face fill, so the edge line
    // drawn next is not clipped.
    dc->SaveDC();
    XtClipCorners(dc, face.left, face.top, face.right, face.bottom);
    FillPair(dc, face, kBarFace, !horizontal);
    dc->RestoreDC(-1);
    if (horizontal)
        dc->FillSolidRect(CRect(bar.left + 5, bar.bottom - 2, bar.right - 2, bar.bottom - 1), kBarEdgeLine);
    else
        dc->FillSolidRect(CRect(bar.right - 2, bar.top + 5, bar.right - 1, bar.bottom - 2), kBarEdgeLine);
}

void CCommandBarsTheme::DrawGripperDots(CDC* dc, const CRect& strip, bool vertical, COLORREF light, COLORREF dark)
{
    const int length = vertical ? strip.Height() : strip.Width();
    const int across = vertical ? strip.Width() : strip.Height();
    // Centres the dots across the strip. For example, across = 6 gives offset 2: the light dot
    // covers 2..3 and the dark dot 1..2.
    const int offset = (across - 3) / 2 + 1;
    // Dots start 8 pixels in and continue while a dot's end fits within the last 8. For example,
    // length 30 places dots at 8, 12, 16 and 20; 24 stops because 26 > 22.
    for (int along = 8; along + 2 <= length - 8; along += 4) {
        const int x = vertical ? strip.left + offset : strip.left + along;
        const int y = vertical ? strip.top + along : strip.top + offset;
        dc->FillSolidRect(x, y, 2, 2, light);
        dc->FillSolidRect(x - 1, y - 1, 2, 2, dark);
    }
}

void CCommandBarsTheme::DrawGripper(CDC* dc, const CRect& gripper, bool horizontal) const
{
    // On a horizontal bar the gripper is a column of dots across the bar.
    DrawGripperDots(dc, gripper, horizontal, GetColor(kGripperLight), GetColor(kGripperDark));
}

void CCommandBarsTheme::DrawToolBarSeparator(CDC* dc, const CRect& rect, bool horizontal) const
{
    if (horizontal) {
        // A 2-pixel line, dark then light, centred across the bar and inset 3 pixels at both ends.
        // For example, a width of 8 puts dark at left + 3 and light at left + 4.
        const int x = rect.left + rect.Width() / 2 - 1;
        dc->FillSolidRect(CRect(x, rect.top + 3, x + 1, rect.bottom - 3), GetColor(kSeparatorDark));
        dc->FillSolidRect(CRect(x + 1, rect.top + 3, x + 2, rect.bottom - 3), kSeparatorLight);
    } else {
        const int y = rect.top + rect.Height() / 2 - 1;
        dc->FillSolidRect(CRect(rect.left + 3, y, rect.right - 3, y + 1), GetColor(kSeparatorDark));
        dc->FillSolidRect(CRect(rect.left + 3, y + 1, rect.right - 3, y + 2), kSeparatorLight);
    }
}

void CCommandBarsTheme::DrawPopupBackground(CDC* dc, const CRect& popup, int iconColumn) const
{
    // Fills the popup, frames it in kFrame, then draws a second frame one pixel in. The icon band
    // runs from left + 1, is iconColumn + 4 wide and is inset 2 at the top and 4 at the bottom. It
    // is skipped when empty, for example when iconColumn + 4 <= 0.
    dc->FillSolidRect(popup, GetColor(kPopupDecoration));
    dc->FrameRect(popup, GetColor(kFrame));
    CRect inner = popup;
    inner.DeflateRect(1, 1);
    dc->FrameRect(inner, GetColor(kPopupDecoration));
    const CRect band(popup.left + 1, popup.top + 2, popup.left + iconColumn + 5, popup.bottom - 4);
    if (!band.IsRectEmpty())
        dc->FillSolidRect(band, GetColor(kPopupBand));
}

void CCommandBarsTheme::DrawPopupSeparator(CDC* dc, const CRect& item, int iconColumn) const
{
    // The line starts at iconColumn, so it leaves the icon column clear.
    const int y = item.top + item.Height() / 2 - 1;
    const int left = item.left + iconColumn;
    dc->FillSolidRect(CRect(left, y, item.right, y + 1), GetColor(kSeparatorDark));
    dc->FillSolidRect(CRect(left, y + 1, item.right, y + 2), kSeparatorLight);
}

void CCommandBarsTheme::DrawControlBackground(CDC* dc, const CRect& rect, ControlState state, bool popupItem,
                                              bool roundCorners) const
{
    COLORREF face = 0;
    COLORREF frame = 0;
    switch (state) {
    // Normal draws nothing and leaves the background that was already painted.
    case ControlState::Normal: return;
    case ControlState::Highlighted:
        // A highlighted popup item takes the pushed face and the kFrame border. A highlighted bar
        // control takes the highlight face and border.
        face = popupItem ? kPushedFace : kHighlightFace;
        frame = GetColor(popupItem ? kFrame : kHighlightBorder);
        break;
    case ControlState::Pressed:
        face = kPushedFace;
        frame = GetColor(kPushedBorder);
        break;
    case ControlState::Checked:
        face = GetColor(kCheckedFace);
        frame = GetColor(kHighlightBorder);
        break;
    }
    dc->FillSolidRect(rect, face);
    dc->FrameRect(rect, frame);
    // Corner pixels take the start colour of the dock-bar gradient, so the frame looks rounded.
    if (roundCorners)
        SetCornerPixels(dc, rect, kDockBar.first);
}

void CCommandBarsTheme::DrawDropDownArrow(CDC* dc, const CRect& rect, COLORREF color, bool pointRight) const
{
    const CPoint c = rect.CenterPoint();
    // Three strips shrinking 5, 3, 1 pixels. Pointing right they are columns from c.x - 1 with the
    // tip at (c.x + 1, c.y); pointing down they are rows from c.y - 1 with the tip at (c.x, c.y +
    // 1).
    for (int i = 0; i < 3; ++i) {
        if (pointRight)
            dc->FillSolidRect(c.x - 1 + i, c.y - 2 + i, 1, 5 - 2 * i, color);
        else
            dc->FillSolidRect(c.x - 2 + i, c.y - 1 + i, 5 - 2 * i, 1, color);
    }
}

void CCommandBarsTheme::DrawExpandButton(CDC* dc, const CRect& rect, bool pressed, bool hot) const
{
    // Pressed takes precedence over hot.
    if (pressed)
        dc->FillSolidRect(rect, GetColor(kExpandPressed));
    else if (hot)
        dc->FillSolidRect(rect, GetColor(kExpandHot));
    else
        FillPair(dc, rect, kExpandButton, false);
}

void CCommandBarsTheme::DrawExpandArrows(CDC* dc, const CRect& rect, bool pressed, bool hot) const
{
    const CPoint c = rect.CenterPoint();
    const int x = c.x - 4;
    // The hot colour is used only while the button is not pressed.
    const COLORREF color = GetColor(hot && !pressed ? kExpandArrowHot : kExpandArrow);
    // Pass 0 draws the shadow in the gripper-light colour one pixel right and down. Pass 1 draws
    // the arrows over it. The two chevrons start at c.x - 4 and 4 pixels further right.
    for (int pass = 0; pass < 2; ++pass) {
        const int shift = pass == 0 ? 1 : 0;
        const COLORREF ink = pass == 0 ? GetColor(kGripperLight) : color;
        DrawChevron(dc, x + shift, c.y + shift, ink);
        DrawChevron(dc, x + 4 + shift, c.y + shift, ink);
    }
}

void CCommandBarsTheme::DrawSizeGrip(CDC* dc, const CRect& client) const
{
    // Three pairs of diagonals from the bottom-right corner, five pixels apart.
    const COLORREF color = GetColor(kFrame);
    // Step s draws anti-diagonals k = 2 + 5s and 3 + 5s. Each is k + 1 pixels with t + (k - t) = k
    // measured from the bottom-right pixel, so step 0 draws lines of 3 and 4 pixels.
    for (int step = 0; step < 3; ++step)
        for (int k = 2 + 5 * step; k <= 3 + 5 * step; ++k)
            for (int t = 0; t <= k; ++t)
                dc->SetPixel(client.right - 1 - t, client.bottom - 1 - (k - t), color);
}
