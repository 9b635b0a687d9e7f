/*
 * Shows a CBitmapImage centred on black, or placeholder text when it has no pixels, with a
 * progress strip, a caption painted once and a corner inset drawn on top. Every paint goes through
 * an offscreen DC into Paint. Two mouse modes share m_bDragging. The navigator turns the pointer
 * into view fractions for m_pDocument while the left button is held, and click notify posts scroll
 * codes to the parent. CreateOver and DestroyWindow toggle m_bDestroyed, which IsWindowCreated
 * checks.
 */
#include "ui/ImagePreviewStatic.h"

#include "platform/qt/DcKitCanvas.h"
#include "platform/qt/HScrollEvent.h"
#include "platform/qt/LongWork.h"
#include "platform/qt/OffscreenDC.h"
#include "platform/qt/WinConstants.h"
#include "ui/NavigatorDocument.h"
#include "ui/PlaceholderControl.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <algorithm>

namespace {
constexpr COLORREF kText = RGB(192, 192, 192);
constexpr COLORREF kStrip = RGB(86, 152, 233);
constexpr COLORREF kStripEdge = RGB(46, 112, 193);
constexpr COLORREF kNavigatorFrame = RGB(255, 0, 0);
constexpr int kStripRows = 10;
}  // namespace

CImagePreviewStatic::CImagePreviewStatic(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

bool CImagePreviewStatic::CreateOver(QWidget* parent, QWidget* placeholder)
{
    m_bDestroyed = false;
    return CreateOverPlaceholder(this, parent, placeholder);
}

bool CImagePreviewStatic::Redraw(bool)
{
    // Consumes one suppression: only the next call skips its update, and later calls schedule
    // again.
    if (m_bSuppressInvalidate) {
        m_bSuppressInvalidate = false;
        return true;
    }
    update();
    return true;
}

void CImagePreviewStatic::Notify(int code) { PostHScroll(this, code, m_nProgress); }

bool CImagePreviewStatic::SetProgress(int percent)
{
    if (!IsWindowCreated())
        return false;
    m_nProgress = percent;
    // Repaints only the bottom kStripRows + 1 rows, and at once: with height 100 that is rows 89
    // to 99, the strip plus the bottom line.
    repaint(0, height() - (kStripRows + 1), width(), kStripRows + 1);
    return true;
}

void CImagePreviewStatic::ShowCaptionOnce(const QString& caption)
{
    m_strCaption = caption;
    // repaint is synchronous, so the caption reaches the screen before it is cleared, and any
    // later paint leaves it out.
    repaint();
    m_strCaption.clear();
}

int CImagePreviewStatic::PumpMessages()
{
    if (IsWindowCreated())
        CLongWork::PumpMessages();
    return 0;
}

bool CImagePreviewStatic::DestroyWindow()
{
    if (!IsWindowCreated())
        return false;
    // Hides instead of deleting, and drops the drag so no later move pans or notifies.
    hide();
    m_bDragging = false;
    m_bDestroyed = true;
    return true;
}

void CImagePreviewStatic::paintEvent(QPaintEvent*)
{
    COffscreenDC dc(this);
    Paint(dc, CRect(0, 0, width(), height()));
}

void CImagePreviewStatic::Paint(CDC& dc, const CRect& client)
{
    // Text is drawn opaque on the colour of the last fill, as the original painting does.
    COLORREF lastFill = RGB(0, 0, 0);
    dc.FillSolidRect(client, lastFill);
    dc.SetBkMode(OPAQUE);
    dc.SetTextColor(kText);
    if (m_image.HasPixels()) {
        const CPoint origin = PictureOrigin();
        CDcKitCanvas canvas(dc);
        m_image.Draw(canvas, origin.x, origin.y);
        if (!m_rcNavigator.IsRectEmpty()) {
            CRect frame = m_rcNavigator;
            frame.OffsetRect(origin.x, origin.y);
            // Drawn, shrunk by one pixel and drawn again, this gives a two-pixel frame;
            // m_rcNavigator is in picture coordinates and is shifted by the origin.
            dc.FrameRect(frame, kNavigatorFrame);
            frame.DeflateRect(1, 1);
            dc.FrameRect(frame, kNavigatorFrame);
        }
    } else if (!m_strPlaceholder.isEmpty()) {
        CRect text = client;
        text.DeflateRect(5, 5);
        dc.SetBkColor(lastFill);
        dc.DrawText(m_strPlaceholder, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    if (m_nProgress > 0) {
        PaintProgress(dc, client);
        // Any caption is drawn opaque over the strip's area, so its background takes the strip
        // edge colour.
        lastFill = kStripEdge;
    }
    if (!m_strCaption.isEmpty()) {
        CRect text = client;
        text.DeflateRect(5, 5);
        dc.SetBkColor(lastFill);
        dc.DrawText(m_strCaption, &text, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
    }
    PaintInset(dc, client);
}

void CImagePreviewStatic::PaintProgress(CDC& dc, const CRect& client)
{
    CRect strip = client;
    strip.DeflateRect(1, 1);
    // Width 202 at 50 percent gives right = 50 * 200 / 100 = 100, so the fill covers x 1 to 100 in
    // the ten rows above the bottom line.
    const int right = int(float(m_nProgress) * float(client.Width() - 2) / 100.0f);
    dc.FillSolidRect(CRect(strip.left, strip.bottom - kStripRows, right, strip.bottom), kStrip);
    // A two-pixel mark at the strip's left end, drawn even when the fill is too short to show.
    dc.FillSolidRect(CRect(strip.left - 1, strip.bottom - kStripRows, strip.left + 1, strip.bottom), kStripEdge);
}

void CImagePreviewStatic::PaintInset(CDC& dc, const CRect& client)
{
    if (!m_inset.HasPixels() || !m_bShowInset)
        return;
    CRect inset(client.right - m_inset.GetWidth(), client.bottom - m_inset.GetHeight(), client.right, client.bottom);
    // Client 300x200 with a 64x48 inset gives (236,152)-(300,200), moved to (231,137)-(295,185).
    inset.OffsetRect(-5, -15);
    CDcKitCanvas canvas(dc);
    m_inset.Draw(canvas, inset.left, inset.top);
    dc.FrameRect(inset, RGB(0, 0, 0));
}

CPoint CImagePreviewStatic::PictureOrigin() const
{
    // Widget 300x200 and picture 200x100 give (50,50); a picture larger than the widget gets a
    // negative origin.
    return {(width() - m_image.GetWidth()) / 2, (height() - m_image.GetHeight()) / 2};
}

void CImagePreviewStatic::CenterViewAt(const QPoint& position)
{
    const CPoint origin = PictureOrigin();
    // With origin (50,50) and a 200-pixel-wide picture, a press at x 150 gives 0, the middle, and
    // at x 0 gives -0.75, clamped to -0.5.
    const float fx = float(position.x() - origin.x) / float(m_image.GetWidth()) - 0.5f;
    const float fy = float(position.y() - origin.y) / float(m_image.GetHeight()) - 0.5f;
    m_pDocument->CenterView(std::clamp(fx, -0.5f, 0.5f), std::clamp(fy, -0.5f, 0.5f));
}

void CImagePreviewStatic::mousePressEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        m_bShowInset = false;
        repaint();
    } else if (event->button() == Qt::LeftButton) {
        // An empty picture has nothing to navigate.
        if (NavigatorActive() && m_image.GetWidth() > 0 && m_image.GetHeight() > 0) {
            m_bDragging = true;
            m_ptPress = {position.x(), position.y()};
            CenterViewAt(position);
            Redraw(true);
        }
        // Also sets m_bDragging, so moves post SB_THUMBTRACK until the release.
        if (m_bClickNotify) {
            Notify(SB_THUMBPOSITION);
            m_bDragging = true;
        }
    }
    QWidget::mousePressEvent(event);
}

void CImagePreviewStatic::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDragging && NavigatorActive() && m_image.GetWidth() > 0 && m_image.GetHeight() > 0) {
        CenterViewAt(event->position().toPoint());
        Redraw(true);
    }
    if (m_bDragging && m_bClickNotify)
        Notify(SB_THUMBTRACK);
    QWidget::mouseMoveEvent(event);
}

void CImagePreviewStatic::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        m_bShowInset = true;
        repaint();
    } else if (event->button() == Qt::LeftButton) {
        // The document refreshes its panes once, when the drag ends, not on every move.
        if (m_bNavigator && m_bDragging && m_pDocument) {
            m_bDragging = false;
            m_pDocument->UpdatePanesAndViews();
        }
        if (m_bClickNotify) {
            Notify(SB_ENDSCROLL);
            m_bDragging = false;
        }
    }
    QWidget::mouseReleaseEvent(event);
}
