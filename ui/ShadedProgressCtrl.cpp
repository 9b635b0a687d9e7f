/*
 * Draws a progress bar that fills from the left in proportion to its position in a range, then
 * bevels the filled part. The constructor derives a ladder of tints from the palette's highlight
 * and shadow colours once. SetRange, SetPos and StepIt only store values and ask for a repaint.
 * paintEvent hands an offscreen context to Paint, which PaintBevel finishes with lines in those
 * tints.
 */
#include "ui/ShadedProgressCtrl.h"

#include "platform/qt/OffscreenDC.h"
#include "ui/SkinPalette.h"

#include <QApplication>
#include <QPalette>

#include <algorithm>

namespace {
// Adds amount to each channel and caps it at 255, so repeated steps of 51 reach white: a channel
// of 200 becomes 251, then 255.
COLORREF Lighten(COLORREF c, int amount)
{
    return RGB(std::min(255, GetRValue(c) + amount), std::min(255, GetGValue(c) + amount),
               std::min(255, GetBValue(c) + amount));
}

// Subtracts amount from each channel, with a floor of zero.
COLORREF Darken(COLORREF c, int amount)
{
    return RGB(std::max(0, GetRValue(c) - amount), std::max(0, GetGValue(c) - amount),
               std::max(0, GetBValue(c) - amount));
}

// Moves each channel halfway from shadow towards dark, rounded by the shift: 64 and 160 give 112.
COLORREF Midway(COLORREF shadow, COLORREF dark)
{
    return RGB(GetRValue(shadow) + ((GetRValue(dark) - GetRValue(shadow)) >> 1),
               GetGValue(shadow) + ((GetGValue(dark) - GetGValue(shadow)) >> 1),
               GetBValue(shadow) + ((GetBValue(dark) - GetBValue(shadow)) >> 1));
}
}  // namespace

CShadedProgressCtrl::CShadedProgressCtrl(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The tints are read once here, so a later palette change does not reach a control that is
    // already built.
    const QPalette palette = QApplication::palette();
    m_crBase = ColorRefFromColor(palette.color(QPalette::Active, QPalette::Highlight));
    m_crLight1 = Lighten(m_crBase, 51);
    m_crLight2 = Lighten(m_crLight1, 51);
    m_crLight3 = Lighten(m_crLight2, 51);
    m_crDark1 = Darken(m_crBase, 51);
    m_crDark2 = Darken(m_crDark1, 51);
    m_crDarkShadow = ColorRefFromColor(palette.color(QPalette::Active, QPalette::Shadow));
    m_crShadow = ColorRefFromColor(palette.color(QPalette::Active, QPalette::Dark));
    m_crMidShadow = Midway(m_crShadow, m_crDarkShadow);
}

void CShadedProgressCtrl::SetRange(int lower, int upper)
{
    m_nLower = lower;
    m_nUpper = upper;
    update();
}

void CShadedProgressCtrl::GetRange(int& lower, int& upper) const
{
    lower = m_nLower;
    upper = m_nUpper;
}

int CShadedProgressCtrl::SetPos(int pos)
{
    const int previous = m_nPos;
    m_nPos = pos;
    update();
    return previous;
}

int CShadedProgressCtrl::StepIt()
{
    // Wraps past the upper bound by the overshoot: in 0..100 with step 10, position 95 moves to
    // 105 and then to 5.
    int next = m_nPos + m_nStep;
    if (next > m_nUpper)
        next = m_nLower + (next - m_nUpper);
    return SetPos(next);
}

void CShadedProgressCtrl::paintEvent(QPaintEvent*)
{
    COffscreenDC dc(this);
    Paint(dc, CRect(0, 0, width(), height()));
}

void CShadedProgressCtrl::Paint(CDC& dc, const CRect& client)
{
    dc.FillSolidRect(client, SkinPalette::kPanel);
    dc.FrameRect(client, SkinPalette::kBlack);
    // An empty range counts as one unit, so the division below never divides by zero.
    const int span = m_nUpper - m_nLower == 0 ? 1 : m_nUpper - m_nLower;
    // Maps the position onto the width with truncation: a 231-pixel bar at 50 of 0..100 ends at
    // 115.
    const int end = client.left + static_cast<int>(static_cast<float>(m_nPos - m_nLower) *
                                                   static_cast<float>(client.Width()) / static_cast<float>(span));
    // At the lower bound nothing is filled and no bevel is drawn.
    if (end == client.left)
        return;
    dc.FillSolidRect(CRect(client.left, client.top, end, client.bottom), m_crLight3);
    PaintBevel(dc, client.left, client.top, end, client.bottom);
}

void CShadedProgressCtrl::PaintBevel(CDC& dc, int a, int b, int c, int d)
{
    // Sets the pen, moves to the first point and draws through the rest in order; a, b, c and d
    // are the fill's left, top, right and bottom.
    auto line = [&dc](COLORREF color, std::initializer_list<CPoint> points) {
        dc.SetPenColor(color);
        auto it = points.begin();
        dc.MoveTo(it->x, it->y);
        for (++it; it != points.end(); ++it)
            dc.LineTo(it->x, it->y);
    };
    line(m_crLight1, {{a + 2, d - 4}, {c - 2, d - 4}});
    line(m_crLight1, {{a + 2, b + 2}, {c - 2, b + 2}});
    dc.SetPixel(a + 1, d - 3, m_crLight1);
    dc.SetPixel(a + 1, b + 1, m_crLight1);

    line(m_crLight2, {{a + 2, d - 5}, {c - 3, d - 5}, {c - 3, b + 3}, {a + 1, b + 3}});
    dc.SetPixel(a + 1, d - 4, m_crLight2);
    dc.SetPixel(a + 1, b + 2, m_crLight2);

    line(m_crBase, {{a, d - 1}, {a, b}, {a + 2, b}});
    dc.SetPixel(a + 1, d - 2, m_crBase);
    line(m_crBase, {{a + 2, d - 3}, {c - 2, d - 3}});
    line(m_crBase, {{a + 2, b + 1}, {c - 1, b + 1}});

    line(m_crDark1, {{a + 2, d - 2}, {c - 2, d - 2}, {c - 2, b + 1}});
    line(m_crDark1, {{a + 2, b}, {c, b}});
    dc.SetPixel(a + 1, d - 1, m_crDark1);

    line(m_crDark2, {{a + 2, d - 1}, {c - 1, d - 1}, {c - 1, b}});
    // The two shadow columns sit at c and c + 1, just past the fill's right end, on the empty part
    // of the bar.
    line(m_crMidShadow, {{c, b}, {c, d}});
    line(m_crShadow, {{c + 1, b}, {c + 1, d}});
}
