/*
 * Shows the document's display bitmap at 1:1 inside a scroll area, centred, with the pan kept as
 * an offset from the centre in m_nScrollX/m_nScrollY. The offset is limited to ±MarginX/±MarginY,
 * which equal the scroll bars' ranges after ResetScrollRange. Each change of pan, whether by drag,
 * scroll bar, resize or CenterOn, goes through SetPan or the bars. It then calls
 * ReportVisibleRect, which writes the document's m_rcVisible and updates the main frame's
 * navigator. Dropped local files open through the application, and Copy/Paste are answered as
 * commands.
 */
#include "app/TonalithView.h"

#include "app/MainFrame.h"
#include "app/TonalithApp.h"
#include "app/TonalithDoc.h"
#include "platform/qt/OffscreenDC.h"
#include "res/Resource.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QUrl>

#include <algorithm>
#include <cstring>

namespace {
// Colours for an empty view: the fill, and a frame around the whole viewport.
constexpr COLORREF kEmptyBackground = RGB(102, 107, 121);
constexpr COLORREF kEmptyFrame = RGB(21, 22, 26);
// Scroll-bar steps in pixels of pan: 5 for an arrow click, 20 for a page click.
constexpr int kLineStep = 5;
constexpr int kPageStep = 20;
}  // namespace

CTonalithView::CTonalithView(CTonalithDoc* document, QWidget* parent) : QAbstractScrollArea(parent), m_pDocument(document)
{
    setFrameShape(QFrame::NoFrame);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        bar->setSingleStep(kLineStep);
        bar->setPageStep(kPageStep);
    }
    // Registering with the document makes this view the one GetFirstView returns when it is the
    // first.
    if (m_pDocument)
        m_pDocument->AddView(this);
}

void CTonalithView::OnInitialUpdate()
{
    ResetScrollRange();
}

// ResetScrollRange runs only on a size change, so a same-size rebuild keeps the user's pan.
void CTonalithView::OnUpdate()
{
    // A new picture is centred at once, and the navigator learns its visible part now rather
    // than at the next scroll.
    const bool valid = m_pDocument && m_pDocument->m_displayDib.IsValid();
    const QSize size = valid ? QSize(m_pDocument->m_displayDib.GetWidth(), m_pDocument->m_displayDib.GetHeight())
                             : QSize(0, 0);
    if (size != m_sizeImage)
        ResetScrollRange();
    ReportVisibleRect();
    viewport()->update();
}

bool CTonalithView::HasPicture() const
{
    // A valid bitmap alone is not enough: the HDR image must hold data too, or the view paints as
    // empty.
    return m_pDocument && m_pDocument->m_displayDib.IsValid() && m_pDocument->m_hdr.HasData();
}

int CTonalithView::MarginX() const
{
    // Half of the part that does not fit, e.g. a 1000-pixel-wide bitmap in a 600-pixel viewport
    // gives 200, so the pan runs from -200 to 200; a smaller bitmap gives 0.
    return HasPicture() ? std::max(0, (m_pDocument->m_displayDib.GetWidth() - viewport()->width()) / 2) : 0;
}

int CTonalithView::MarginY() const
{
    return HasPicture() ? std::max(0, (m_pDocument->m_displayDib.GetHeight() - viewport()->height()) / 2) : 0;
}

void CTonalithView::SetPan(int x, int y)
{
    // Clamping here keeps drags and CenterOn within the margins, since m_nScrollX/Y are set before
    // the bars see them.
    m_nScrollX = std::clamp(x, -MarginX(), MarginX());
    m_nScrollY = std::clamp(y, -MarginY(), MarginY());
    // setValue calls scrollContentsBy. Without the flag, setting the horizontal bar would copy the
    // vertical bar's old value into m_nScrollY before the vertical bar is set, which would lose
    // the new y.
    m_bSettingScrollBars = true;
    horizontalScrollBar()->setValue(m_nScrollX);
    verticalScrollBar()->setValue(m_nScrollY);
    m_bSettingScrollBars = false;
}

void CTonalithView::ResetScrollRange()
{
    const bool valid = m_pDocument && m_pDocument->m_displayDib.IsValid();
    // The size is recorded so OnUpdate and paintEvent can tell when the bitmap changed size.
    m_sizeImage = valid ? QSize(m_pDocument->m_displayDib.GetWidth(), m_pDocument->m_displayDib.GetHeight()) : QSize(0, 0);
    m_bSettingScrollBars = true;
    horizontalScrollBar()->setRange(-MarginX(), MarginX());
    verticalScrollBar()->setRange(-MarginY(), MarginY());
    m_bSettingScrollBars = false;
    // A new range always recentres the picture.
    SetPan(0, 0);
}

void CTonalithView::ReportVisibleRect()
{
    if (!HasPicture())
        return;
    const int cw = viewport()->width();
    const int ch = viewport()->height();
    const CDisplayDib& dib = m_pDocument->m_displayDib;
    // The picture column at the viewport's left edge. With the 1000/600 example and a pan of 200,
    // left is 200 + 200 = 400, the same column PaintPicture puts at x = 0. The rectangle is always
    // the viewport's size, even when the picture is smaller.
    const int left = m_nScrollX + std::max(0, dib.GetWidth() - cw) / 2;
    const int top = m_nScrollY + std::max(0, dib.GetHeight() - ch) / 2;
    m_pDocument->m_rcVisible = CRect(left, top, left + cw, top + ch);
    if (CTonalithApp* app = CTonalithApp::Instance())
        if (CMainFrame* frame = app->GetMainFrame())
            frame->UpdateNavigator();
}

void CTonalithView::CenterOn(double fx, double fy)
{
    if (!HasPicture())
        return;
    // fx and fy are offsets from the centre as fractions of the bitmap size: fx = 0.1 on a
    // 1000-pixel width pans by 100, which is then clamped to the margin.
    SetPan(int(m_pDocument->m_displayDib.GetWidth() * fx), int(m_pDocument->m_displayDib.GetHeight() * fy));
    ReportVisibleRect();
    viewport()->update();
}

void CTonalithView::scrollContentsBy(int, int)
{
    if (m_bSettingScrollBars)
        return;
    // A scroll-bar move: the bar has already kept the value in its range.
    m_nScrollX = horizontalScrollBar()->value();
    m_nScrollY = verticalScrollBar()->value();
    viewport()->update();
    ReportVisibleRect();
}

void CTonalithView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A resize always recentres, and the new margins take effect before the rectangle is reported.
    ResetScrollRange();
    ReportVisibleRect();
}

void CTonalithView::PaintPicture(QPainter& painter, const QRect& clip)
{
    const CDisplayDib& dib = m_pDocument->m_displayDib;
    const int width = dib.GetWidth();
    const int height = dib.GetHeight();
    // The picture's top-left in viewport coordinates: centred, then moved against the pan. With a
    // 600 viewport, a 1000 bitmap and a pan of 200, x0 is -400.
    const int x0 = (viewport()->width() - width) / 2 - m_nScrollX;
    const int y0 = (viewport()->height() - height) / 2 - m_nScrollY;
    const QRect part = clip.intersected(QRect(x0, y0, width, height));
    if (part.isEmpty())
        return;
    // Only the visible rows are turned top-down, so a paint costs the window's size, not the picture's.
    QImage rows(part.width(), part.height(), QImage::Format_RGB32);
    const std::size_t rowBytes = std::size_t(width) * 4;
    for (int r = 0; r < part.height(); ++r) {
        const int imageRow = part.top() - y0 + r;
        // The bitmap's rows are stored bottom-up, so image row r is read from row height - 1 - r.
        const std::uint8_t* source = dib.GetBits() + std::size_t(height - 1 - imageRow) * rowBytes +
                                     std::size_t(part.left() - x0) * 4;
        auto* target = reinterpret_cast<std::uint32_t*>(rows.scanLine(r));
        std::memcpy(target, source, std::size_t(part.width()) * 4);
        // Format_RGB32 expects the top byte to be 0xFF, so it is set whatever the bitmap holds
        // there.
        for (int i = 0; i < part.width(); ++i)
            target[i] |= 0xFF000000u;
    }
    painter.drawImage(part.topLeft(), rows);
}

void CTonalithView::paintEvent(QPaintEvent* event)
{
    const QRect clip = event->rect();
    // QRect's right() and bottom() are inclusive, while CRect's right and bottom are exclusive,
    // hence the +1.
    CRect box(clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1);
    COffscreenDC dc(viewport(), &box);
    const CRect client(0, 0, viewport()->width(), viewport()->height());
    if (!HasPicture()) {
        dc.FillSolidRect(client, kEmptyBackground);
        dc.FrameRect(client, kEmptyFrame);
        return;
    }
    // The bitmap can change size without an OnUpdate. Resetting here brings the margins and bars
    // in line before painting.
    if (m_sizeImage != QSize(m_pDocument->m_displayDib.GetWidth(), m_pDocument->m_displayDib.GetHeight()))
        ResetScrollRange();
    // The background goes under the picture, so a picture smaller than the viewport sits on it.
    dc.FillSolidRect(client, kEmptyBackground);
    PaintPicture(*dc.Painter(), clip);
}

void CTonalithView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    m_bDragging = true;
    const QPoint p = event->position().toPoint();
    m_ptLast = CPoint{p.x(), p.y()};
    viewport()->setCursor(Qt::ClosedHandCursor);
}

void CTonalithView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bDragging)
        return QAbstractScrollArea::mouseMoveEvent(event);
    const QPoint p = event->position().toPoint();
    // The delta is last minus current, so dragging right by 10 lowers the pan by 10. This raises
    // x0 by 10, and the picture follows the mouse.
    const int dx = m_ptLast.x - p.x();
    const int dy = m_ptLast.y - p.y();
    // The last point is updated even without a picture, so a picture that arrives mid-drag does
    // not jump.
    m_ptLast = CPoint{p.x(), p.y()};
    if (!HasPicture())
        return;
    SetPan(m_nScrollX + dx, m_nScrollY + dy);
    ReportVisibleRect();
    viewport()->update();
}

void CTonalithView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    m_bDragging = false;
    viewport()->unsetCursor();
}

void CTonalithView::keyPressEvent(QKeyEvent* event)
{
    // These keys are accepted and go no further to the parent widget.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void CTonalithView::dragEnterEvent(QDragEnterEvent* event)
{
    // Any drag carrying URLs is accepted here; dropEvent filters it further.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CTonalithView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CTonalithView::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first file of a drop counts.
    if (urls.isEmpty() || !urls.front().isLocalFile())
        return;
    event->acceptProposedAction();
    if (CTonalithApp* app = CTonalithApp::Instance())
        app->OpenDocumentFile(urls.front().toLocalFile());
}

// Returning true marks these two ids as handled by this view.
bool CTonalithView::OnCommand(int id)
{
    // Copy and Paste have no effect yet; they only exist on the toolbar.
    return id == ID_EDIT_COPY || id == ID_EDIT_PASTE;
}

std::optional<bool> CTonalithView::IsCommandEnabled(int id) const
{
    if (id == ID_EDIT_COPY)
        return true;
    if (id == ID_EDIT_PASTE) {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        // Paste is enabled only while the clipboard holds an image; std::nullopt for other ids
        // leaves the view with no say on them.
        return data && data->hasImage();
    }
    return std::nullopt;
}
