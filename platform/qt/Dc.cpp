/*
 * Implements the GDI-style device context on top of a QPainter. Every rectangle, frame, pixel and
 * line is reduced to FillPixels, which fills whole-pixel rectangles because Attach turns
 * antialiasing off. Pen, text and background colours and the background mode are plain fields that
 * LineTo and DrawText read when they run, so a setter only affects later calls. Clipping is kept
 * as a region plus a flag and is pushed to the painter by ApplyClip after every change. SaveDC and
 * RestoreDC stack these fields together, so one restore brings back clip, colours and font at
 * once.
 */
#include "platform/qt/Dc.h"

#include <QFontMetrics>
#include <QPainter>

#include <cstdlib>

QColor ColorFromColorRef(COLORREF color)
{
    // Only the red, green and blue bytes are used, so the resulting QColor is always fully opaque.
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

// Alpha is dropped, so a round trip through ColorFromColorRef keeps only the three colour
// channels.
COLORREF ColorRefFromColor(const QColor& color) { return RGB(color.red(), color.green(), color.blue()); }

CDC::CDC(QPainter* painter, const CRect& bounds) { Attach(painter, bounds); }

void CDC::Attach(QPainter* painter, const CRect& bounds)
{
    m_painter = painter;
    m_bounds = bounds;
    // With antialiasing off, fills land on whole pixels, as GDI's rules expect.
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    // The painter's current font becomes the selected font, so DrawText measures with it until
    // SelectFont changes it.
    m_font = m_painter->font();
}

void CDC::FillPixels(int x, int y, int cx, int cy, COLORREF color)
{
    // Zero or negative extents draw nothing, so a caller can pass a computed size such as w - 1 on
    // a one-pixel rectangle without painting backwards.
    if (cx > 0 && cy > 0)
        m_painter->fillRect(QRect(x, y, cx, cy), ColorFromColorRef(color));
}

void CDC::FillSolidRect(const CRect& rect, COLORREF color)
{
    // Width and Height are right - left and bottom - top, so the right and bottom edges stay
    // outside the fill.
    FillPixels(rect.left, rect.top, rect.Width(), rect.Height(), color);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) { FillPixels(x, y, cx, cy, color); }

void CDC::FrameRect(const CRect& rect, COLORREF color)
{
    if (rect.IsRectEmpty())
        return;
    // Four one-pixel strips inside rect: the top row, the bottom row at bottom - 1, the left
    // column and the right column at right - 1. For example, (0,0,4,3) fills rows 0 and 2 and
    // columns 0 and 3.
    FillPixels(rect.left, rect.top, rect.Width(), 1, color);
    FillPixels(rect.left, rect.bottom - 1, rect.Width(), 1, color);
    FillPixels(rect.left, rect.top, 1, rect.Height(), color);
    FillPixels(rect.right - 1, rect.top, 1, rect.Height(), color);
}

void CDC::Draw3dRect(const CRect& rect, COLORREF topLeft, COLORREF bottomRight)
{
    const int w = rect.Width();
    const int h = rect.Height();
    // The top-left strips stop one pixel short (w - 1, h - 1) and the bottom-right strips run the
    // full length, so both far corners take the bottom-right colour. For (0,0,4,4) the top row
    // covers x 0..2, and pixel (3,0) comes from the right column.
    FillPixels(rect.left, rect.top, w - 1, 1, topLeft);
    FillPixels(rect.left, rect.top, 1, h - 1, topLeft);
    FillPixels(rect.right - 1, rect.top, 1, h, bottomRight);
    FillPixels(rect.left, rect.bottom - 1, w, 1, bottomRight);
}

void CDC::SetPixel(int x, int y, COLORREF color) { FillPixels(x, y, 1, 1, color); }

COLORREF CDC::SetPenColor(COLORREF color)
{
    const COLORREF old = m_pen;
    m_pen = color;
    return old;
}

CPoint CDC::MoveTo(int x, int y)
{
    const CPoint old = m_current;
    m_current = {x, y};
    return old;
}

void CDC::LineTo(int x, int y)
{
    const int x0 = m_current.x;
    const int y0 = m_current.y;
    // The current position moves to the end point before any branch returns, so the next LineTo
    // continues from here.
    m_current = {x, y};
    if (y0 == y) {
        // On a horizontal line the end pixel is left out in both directions. From x0 = 5 to x = 2,
        // left is 3 and the width is 3, filling 3..5. A zero-length line has width 0 and draws
        // nothing.
        const int left = x > x0 ? x0 : x + 1;
        FillPixels(left, y, std::abs(x - x0), 1, m_pen);
        return;
    }
    if (x0 == x) {
        // The vertical case mirrors this: moving up from y0 = 7 to y = 4 fills rows 5..7.
        const int top = y > y0 ? y0 : y + 1;
        FillPixels(x, top, 1, std::abs(y - y0), m_pen);
        return;
    }
    // Bresenham, stopping before the end point as GDI does.
    const int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
    const int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
    // err holds the combined x and y error. Because dy is negative, e2 >= dy steps x and e2 <= dx
    // steps y, and both can step on a diagonal.
    int err = dx + dy;
    int px = x0, py = y0;
    // The loop tests before plotting, so the end pixel is never filled. From (0,0) to (2,2) it
    // plots only (0,0) and (1,1).
    while (px != x || py != y) {
        FillPixels(px, py, 1, 1, m_pen);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            px += sx;
        }
        if (e2 <= dx) {
            err += dx;
            py += sy;
        }
    }
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    const COLORREF old = m_textColor;
    m_textColor = color;
    return old;
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    const COLORREF old = m_backColor;
    m_backColor = color;
    return old;
}

int CDC::SetBkMode(int mode)
{
    const int old = m_bkMode;
    m_bkMode = mode;
    return old;
}

QFont CDC::SelectFont(const QFont& font)
{
    const QFont old = m_font;
    m_font = font;
    // The font goes to the painter at once as well as into the field, so code drawing directly
    // through Painter() also uses it.
    m_painter->setFont(font);
    return old;
}

namespace {
// DT_CENTER wins over DT_RIGHT. Vertical placement applies only with DT_SINGLELINE. Multi-line
// text is always top-aligned and wraps only with DT_WORDBREAK. An & becomes an underlined mnemonic
// unless DT_NOPREFIX is set.
int QtTextFlags(unsigned format)
{
    int flags = 0;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if (format & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        if (format & DT_VCENTER)
            flags |= Qt::AlignVCenter;
        else if (format & DT_BOTTOM)
            flags |= Qt::AlignBottom;
        else
            flags |= Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
        if (format & DT_WORDBREAK)
            flags |= Qt::TextWordWrap;
    }
    if (!(format & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    return flags;
}
}  // namespace

int CDC::DrawText(const QString& text, CRect* rect, unsigned format)
{
    const int flags = QtTextFlags(format);
    const QRect box(rect->left, rect->top, rect->Width(), rect->Height());
    // When measuring, nothing is painted and only rect's right and bottom change; left and top are
    // kept.
    if (format & DT_CALCRECT) {
        const QFontMetrics metrics(m_font);
        const bool wraps = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
        // Without wrapping, the box is 1 << 20 wide so no line ever breaks. With wrapping, the
        // caller's width is used, but at least 1.
        const QRect measureBox(rect->left, rect->top, wraps ? std::max(1, rect->Width()) : 1 << 20, 1 << 20);
        // Centring and right alignment are removed so the measured box starts at rect.left and its
        // width is the text's own width.
        const QRect measured = metrics.boundingRect(measureBox, flags & ~(Qt::AlignHCenter | Qt::AlignRight), text);
        rect->right = rect->left + measured.width();
        rect->bottom = rect->top + measured.height();
        return measured.height();
    }
    QString shown = text;
    if (format & DT_END_ELLIPSIS)
        shown = QFontMetrics(m_font).elidedText(text, Qt::ElideRight, box.width(), flags);
    // In OPAQUE mode only the area the text occupies, cut to the box, is filled with the
    // background colour, and the text is drawn over it afterwards.
    if (m_bkMode == OPAQUE) {
        const QRect used = QFontMetrics(m_font).boundingRect(box, flags, shown);
        m_painter->fillRect(used.intersected(box), ColorFromColorRef(m_backColor));
    }
    m_painter->setPen(ColorFromColorRef(m_textColor));
    m_painter->setFont(m_font);
    QRect drawn;
    m_painter->drawText(box, flags, shown, &drawn);
    return drawn.height();
}

QRegion CDC::CurrentClip() const
{
    // Before any clip call the clip is the whole bounds, so the first Exclude or Intersect starts
    // from the drawable area rather than an empty region.
    return m_clipped ? m_clip : QRegion(m_bounds.left, m_bounds.top, m_bounds.Width(), m_bounds.Height());
}

CRect CDC::GetClipBox() const
{
    const QRect box = CurrentClip().boundingRect();
    if (box.isEmpty())
        return {};
    return {box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
}

void CDC::ApplyClip()
{
    // The region is always set, then clipping is switched by the flag, so ResetClip turns clipping
    // off entirely.
    m_painter->setClipRegion(m_clip);
    m_painter->setClipping(m_clipped);
}

void CDC::ExcludeClipRect(const CRect& rect)
{
    m_clip = CurrentClip().subtracted(QRegion(rect.left, rect.top, rect.Width(), rect.Height()));
    m_clipped = true;
    ApplyClip();
}

void CDC::IntersectClipRect(const CRect& rect)
{
    m_clip = CurrentClip().intersected(QRegion(rect.left, rect.top, rect.Width(), rect.Height()));
    m_clipped = true;
    ApplyClip();
}

void CDC::ResetClip()
{
    m_clip = QRegion();
    m_clipped = false;
    ApplyClip();
}

int CDC::SaveDC()
{
    // Each call pushes one snapshot and returns its 1-based depth, a value RestoreDC accepts.
    m_saved.push_back({m_clip, m_clipped, m_pen, m_textColor, m_backColor, m_bkMode, m_font});
    return static_cast<int>(m_saved.size());
}

bool CDC::RestoreDC(int saved)
{
    // A positive value counts from the bottom (1 is the first snapshot) and a negative one from
    // the top (-1 is the last). With three saved, 2 and -2 both give index 1. Zero or any
    // out-of-range value returns false and changes nothing.
    const int index = saved < 0 ? static_cast<int>(m_saved.size()) + saved : saved - 1;
    if (index < 0 || index >= static_cast<int>(m_saved.size()))
        return false;
    const State state = m_saved[index];
    // The restored snapshot and every later one are discarded.
    m_saved.resize(index);
    m_clip = state.clip;
    m_clipped = state.clipped;
    m_pen = state.pen;
    m_textColor = state.text;
    m_backColor = state.back;
    m_bkMode = state.bkMode;
    // SelectFont also updates the painter's font, and ApplyClip then pushes the restored clip.
    SelectFont(state.font);
    ApplyClip();
    return true;
}
