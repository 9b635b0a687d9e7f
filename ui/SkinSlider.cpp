/*
 * Implements the skinned horizontal slider. Keys, clicks and drags change m_nPos and report it
 * through PostPositionHScroll: thumb-track codes while moving, an end-scroll code when done.
 * SetPos rewrites a linked buddy edit from the scaled and offset position, while SetPosAndNotify,
 * which the edit calls, skips that rewrite. There are two looks. The classic track places its
 * thumb by absolute position. In relative-drag mode a wheel moves by drag distance, and its knurl
 * turns with the drag.
 */
#include "ui/SkinSlider.h"

#include "platform/qt/FillGradientRect.h"
#include "platform/qt/HScrollEvent.h"
#include "platform/qt/OffscreenDC.h"
#include "platform/qt/WinConstants.h"
#include "platform/qt/WindowText.h"
#include "platform/qt/XtDraw.h"
#include "ui/SkinPalette.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {
// Left and Up step down, Right and Down step up; -1 marks keys left to the base class.
int ScrollCodeForKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up: return SB_LINEUP;
    case Qt::Key_Right:
    case Qt::Key_Down: return SB_LINEDOWN;
    case Qt::Key_PageUp: return SB_PAGEUP;
    case Qt::Key_PageDown: return SB_PAGEDOWN;
    default: return -1;
    }
}

CPoint PointOf(const QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    return {p.x(), p.y()};
}

// Saturates before the cast, for buddy values scaled beyond int; NaN gives INT32_MIN.
int SaturateToInt(double value)
{
    if (!(value > INT32_MIN))
        return INT32_MIN;
    if (value >= INT32_MAX)
        return INT32_MAX;
    return static_cast<int>(value);
}
}  // namespace

CSkinSlider::CSkinSlider(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CSkinSlider::Notify(int code) { PostPositionHScroll(this, code, m_nPos); }

void CSkinSlider::SetRange(int min, int max)
{
    m_nMin = min;
    m_nMax = max;
}

// std::clamp requires min <= max, so an inverted range sends every position to min.
int CSkinSlider::ClampToRange(int pos) const
{
    if (m_nMax < m_nMin)
        return m_nMin;
    return std::clamp(pos, m_nMin, m_nMax);
}

void CSkinSlider::SetPos(int pos)
{
    // In no-clamp mode the stored position may leave the range; painting clamps it again.
    m_nPos = m_bNoClamp ? pos : ClampToRange(pos);
    UpdateBuddyText();
    repaint();
}

void CSkinSlider::UpdateBuddyText()
{
    if (!m_pBuddy)
        return;
    // Example: offset 100, scale 0.5 and position 130 give 15. A float link with divisor 10 at
    // position 191 shows "19.10" when two decimals are set.
    const double value = static_cast<double>(m_nPos - m_nOffset) * m_dScale;
    const QString text = m_bFloatText ? QString::asprintf("%.*f", m_nDecimals, value)
                                      : QString::asprintf("%d", SaturateToInt(std::trunc(value)));
    SetWindowText(m_pBuddy, text);
    m_pBuddy->repaint();
}

void CSkinSlider::SetPosAndNotify(int pos)
{
    m_nPos = m_bNoClamp ? pos : ClampToRange(pos);
    repaint();
    Notify(SB_ENDSCROLL);
    // Resets the flag the mouse handlers use to decide whether to send an end-scroll.
    m_bChanged = false;
}

void CSkinSlider::SetEnabled(bool enabled)
{
    // An unchanged state returns early and skips the repaint.
    if (m_bEnabled == enabled)
        return;
    m_bEnabled = enabled;
    update();
}

void CSkinSlider::SetDragMode(bool relativeDrag, bool noClamp, float speed)
{
    m_bRelativeDrag = relativeDrag;
    m_bNoClamp = noClamp;
    m_fDragSpeed = speed;
}

void CSkinSlider::LinkBuddy(QWidget* edit, double scale, int offset)
{
    m_pBuddy = edit;
    m_bFloatText = false;
    m_dScale = scale;
    m_nOffset = offset;
}

void CSkinSlider::LinkBuddyFloat(QWidget* edit, double divisor, int offset)
{
    m_pBuddy = edit;
    m_bFloatText = true;
    // A zero divisor counts as 1, so the scale stays finite; divisor 10 stores 0.1.
    m_dScale = 1.0 / (divisor == 0.0 ? 1.0 : divisor);
    m_nOffset = offset;
}

int CSkinSlider::PosFromPoint(int x) const
{
    // The inverse of the thumb's placement: the thumb whose centre is under x.
    if (!HasUsableRange())
        return m_nMin;
    // The track is width - 19 pixels long and starts at x = 10. Example: width 119, range 0 to 100
    // and x = 60 give 50 * 100 / 100 = 50. The result is rounded to nearest and clamped, so clicks
    // beyond either end give min or max.
    const float track = static_cast<float>(std::max(1, width() - 19));
    const float value = static_cast<float>(x - 10) * static_cast<float>(m_nMax - m_nMin) / track;
    const int pos = m_nMin + static_cast<int>(std::floor(value + 0.5f));
    return std::clamp(pos, m_nMin, m_nMax);
}

int CSkinSlider::StepPosition(int step) const
{
    if (!HasUsableRange())
        return m_nMin;
    // Wrap around the range: computed directly, so far-away positions cost nothing.
    const std::int64_t n = static_cast<std::int64_t>(m_nMax) + 1 - m_nMin;
    std::int64_t p = static_cast<std::int64_t>(m_nPos) + step;
    if (p < m_nMin)
        p += ((m_nMin - p + n - 1) / n) * n;
    if (p >= static_cast<std::int64_t>(m_nMax) + 1)
        p -= ((p - m_nMax - 1) / n + 1) * n;
    return static_cast<int>(p);
}

void CSkinSlider::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Home and End are consumed without moving, so they neither jump nor reach the dialog.
    if (key == Qt::Key_Home || key == Qt::Key_End) {
        event->accept();
        return;
    }
    const int code = ScrollCodeForKey(key);
    if (code < 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int size = (code == SB_PAGEUP || code == SB_PAGEDOWN) ? m_nPageSize : m_nLineSize;
    const bool up = code == SB_LINEUP || code == SB_PAGEUP;
    // Keys wrap around instead of stopping at an end: with a line size of 1, Right at max goes to
    // min.
    SetPos(StepPosition(up ? -size : size));
    update();
    Notify(code);
    event->accept();
}

void CSkinSlider::keyReleaseEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Home || key == Qt::Key_End) {
        event->accept();
        return;
    }
    if (ScrollCodeForKey(key) < 0) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    // A held key repeats presses, and only the final real release sends end-scroll.
    if (!event->isAutoRepeat())
        Notify(SB_ENDSCROLL);
    event->accept();
}

void CSkinSlider::mousePressEvent(QMouseEvent* event)
{
    // Only a fresh left press on an enabled slider starts a drag.
    if (!m_bEnabled || event->button() != Qt::LeftButton || m_bDragging) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_bDragging = true;
    m_bChanged = false;
    m_nDragStartPos = GetPos();
    m_ptDragStart = m_ptDragLast = PointOf(event);
    setFocus(Qt::MouseFocusReason);
    // In absolute mode the click jumps the thumb under the pointer. In relative mode nothing moves
    // until the pointer does.
    if (!m_bRelativeDrag) {
        const int pos = PosFromPoint(m_ptDragStart.x);
        if (pos != GetPos()) {
            SetPos(pos);
            m_bChanged = true;
            Notify(SB_THUMBTRACK);
        }
    }
    update();
}

void CSkinSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bEnabled || !m_bDragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const CPoint point = PointOf(event);
    int pos;
    if (m_bRelativeDrag) {
        m_ptDragLast = point;
        // The whole range spans width + 1 pixels, times the speed. Example: range 0 to 99, width
        // 199 and speed 1 give k = 0.5, so 30 pixels right of the press moves 15 from the start.
        // Measuring from the press point keeps rounding from building up.
        const float span = static_cast<float>(static_cast<std::int64_t>(m_nMax) + 1 - m_nMin);
        const float k = span * m_fDragSpeed / static_cast<float>(std::max(1, width() + 1));
        pos = m_nDragStartPos + static_cast<int>(std::trunc(static_cast<float>(point.x - m_ptDragStart.x) * k));
    } else {
        pos = PosFromPoint(point.x);
    }
    // No-clamp mode lets the wheel run past either end of the range.
    if (!m_bNoClamp)
        pos = ClampToRange(pos);
    if (pos != GetPos()) {
        SetPos(pos);
        m_bChanged = true;
        Notify(SB_THUMBTRACK);
    }
    update();
}

void CSkinSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_bDragging || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_bDragging = false;
    // The drag ends even on a disabled slider, so disabling it midway cannot leave it stuck in
    // dragging.
    m_nDragStartPos = -1;
    m_ptDragLast = PointOf(event);
    if (!m_bEnabled)
        return;
    if (!m_bRelativeDrag) {
        const int pos = PosFromPoint(m_ptDragLast.x);
        if (pos != GetPos()) {
            SetPos(pos);
            Notify(SB_THUMBTRACK);
            m_bChanged = true;
        }
    } else {
        // A relative drag reports end-scroll on every release, even without movement.
        m_bChanged = true;
    }
    if (m_bChanged) {
        Notify(SB_ENDSCROLL);
        m_bChanged = false;
    }
    update();
}

void CSkinSlider::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (!m_bFocus) {
        m_bFocus = true;
        update();
    }
}

void CSkinSlider::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (m_bFocus) {
        m_bFocus = false;
        update();
    }
}

void CSkinSlider::paintEvent(QPaintEvent*)
{
    COffscreenDC dc(this);
    Paint(dc, CRect(0, 0, width(), height()));
}

void CSkinSlider::Paint(CDC& dc, const CRect& client)
{
    dc.FillSolidRect(client, SkinPalette::kPanel);
    // The position is clamped for drawing, so a no-clamp value beyond the range shows at an end.
    const int pos = ClampToRange(GetPos());
    if (m_bRelativeDrag)
        PaintWheel(dc, client, pos);
    else
        PaintClassic(dc, client, pos);
}

void CSkinSlider::PaintClassic(CDC& dc, const CRect& client, int pos)
{
    // When disabled, the groove is lightened by 30 and its lower edge darkened by 30.
    const int d = m_bEnabled ? 0 : 30;
    const int w = client.Width();
    dc.FillSolidRect(client.left, 10, w, 5, RGB(98 + d, 105 + d, 121 + d));
    dc.FillSolidRect(client.left, 10, w, 1, m_bEnabled ? RGB(61, 66, 78) : RGB(155, 158, 170));
    dc.FillSolidRect(client.left, 14, w, 1, RGB(185 - d, 188 - d, 200 - d));
    // An empty or inverted range has nowhere to go: the thumb stays at the start.
    int x = 0;
    // Example: width 119, range 0 to 100 and pos 50 give x = 50, so the 20-pixel thumb spans 50 to
    // 70. Its centre, 60, is the point PosFromPoint maps back to 50.
    if (HasUsableRange())
        x = static_cast<int>(static_cast<float>(pos - m_nMin) * static_cast<float>(w - 19) /
                             static_cast<float>(m_nMax - m_nMin));
    if (m_bEnabled)
        dc.FillSolidRect(client.left, 11, x + 1 - client.left, 3, m_crBar);
    CRect thumb(x, 7, std::min(x + 20, client.right), 18);
    const int saved = dc.SaveDC();
    XtClipCorners(&dc, thumb.left, thumb.top, thumb.right, thumb.bottom);
    if (m_bEnabled) {
        dc.FillSolidRect(thumb, RGB(224, 230, 236));
        dc.FrameRect(thumb, RGB(28, 25, 25));
        CRect face = thumb;
        face.DeflateRect(2, 2);
        face.OffsetRect(0, 1);
        FillGradientRect(&dc, &face, RGB(211, 217, 223), RGB(177, 186, 194), false);
        // Three grip notches, each a dark line with a light line one pixel right and one down.
        for (int k = 0; k < 3; ++k) {
            dc.FillSolidRect(x + 6 + 3 * k, 10, 1, 5, RGB(99, 105, 124));
            dc.FillSolidRect(x + 7 + 3 * k, 11, 1, 5, RGB(184, 193, 202));
        }
    } else {
        dc.FillSolidRect(thumb, RGB(128, 135, 151));
        dc.FrameRect(thumb, RGB(155, 158, 170));
    }
    dc.RestoreDC(saved);
}

void CSkinSlider::PaintWheel(CDC& dc, const CRect& client, int pos)
{
    CRect r = client;
    r.top += 4;
    r.bottom -= 5;
    const int middle = (r.left + r.right) / 2;
    const int w = client.Width();
    if (m_bEnabled) {
        auto mirrored = [&](CRect band, COLORREF edge, COLORREF centre) {
            CRect left(band.left, band.top, middle, band.bottom);
            CRect right(middle, band.top, band.right, band.bottom);
            FillGradientRect(&dc, &left, edge, centre, true);
            FillGradientRect(&dc, &right, centre, edge, true);
        };
        mirrored(r, RGB(78, 85, 101), RGB(185, 188, 200));
        mirrored(CRect(r.left, r.top, r.right, r.top + 2), RGB(118, 125, 141), RGB(205, 208, 220));
        mirrored(CRect(r.left, r.bottom - 1, r.right, r.bottom), RGB(58, 65, 81), RGB(145, 148, 160));
        // Knurl stripes that turn with the drag.
        const int phase = (m_ptDragStart.x - m_ptDragLast.x) % 10;
        for (int k = 5; k <= 165; k += 10) {
            const double a = (k + phase) * std::numbers::pi / 180.0;
            const int x = static_cast<int>(std::cos(a) * w / 2 + w / 2.0);
            const int v = std::max(0, static_cast<int>(std::sin(a) * 128));
            dc.SetPenColor(RGB(v, v, v));
            dc.MoveTo(x, r.top + 1);
            dc.LineTo(x, r.bottom - 1);
        }
    }
    const int n = std::max<std::int64_t>(1, static_cast<std::int64_t>(m_nMax) + 1 - m_nMin);
    // Example: range 0 to 99 (n = 100), width 202 and pos 50 give xm = 50 * 200 / 100 + 1 = 101,
    // the middle.
    const int xm = static_cast<int>(static_cast<std::int64_t>(pos - m_nMin) * (w - 2) / n) + 1;
    // The marker is drawn only when it falls inside the band.
    if (xm > 0 && xm < r.right) {
        dc.SetPenColor(m_bEnabled ? RGB(255, 0, 0) : RGB(98, 105, 121));
        dc.MoveTo(xm, r.top + 1);
        dc.LineTo(xm, r.bottom);
    }
    if (m_bEnabled) {
        CRect frame = r;
        frame.top -= 1;
        frame.bottom += 1;
        dc.FrameRect(frame, RGB(28, 25, 25));
    } else {
        dc.FrameRect(r, RGB(155, 158, 170));
    }
}
