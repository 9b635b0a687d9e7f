/*
 * Paints the alignment work area and turns mouse input into panning or mask strokes. A 24-bit
 * image the size of the widget is drawn centred on black, then masked outside the reference
 * picture's extent and overlaid with the rotation centre, user-drawn lines with their red
 * bisectors and bisector crossings, a difference figure and the pins. Panning does not move
 * anything here: it stores a proposed view position in m_ptPan and posts scroll codes to the
 * parent, taking the owner's GetViewPosition as the start. In paint or erase mode, presses and
 * moves go to the owner's PaintMaskStroke as offsets from the widget centre. Tool mode, Shift and
 * the right button together pick both the cursor and what a drag does.
 */
#include "create/dialog/AlignImageStatic.h"

#include "image/PinList.h"
#include "platform/qt/DcKitCanvas.h"
#include "platform/qt/OffscreenDC.h"
#include "platform/qt/WinConstants.h"
#include "ui/PlaceholderControl.h"
#include "platform/qt/HScrollEvent.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

// The brush: a round tip on a handle, hot spot at the tip.
QCursor MakePaintCursor()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRect(0, 0, 8, 8));
    painter.setBrush(QColor(150, 90, 40));
    painter.drawPolygon(QPolygon({QPoint(6, 9), QPoint(9, 6), QPoint(22, 19), QPoint(19, 22)}));
    // The hot spot 3,3 lies inside the round tip drawn in the 0..8 box.
    return QCursor(pixmap, 3, 3);
}

// The eraser: a tilted block, hot spot at its working corner.
QCursor MakeEraseCursor()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(240, 170, 190));
    painter.drawPolygon(QPolygon({QPoint(1, 9), QPoint(9, 1), QPoint(20, 12), QPoint(12, 20)}));
    painter.setBrush(Qt::white);
    painter.drawPolygon(QPolygon({QPoint(1, 9), QPoint(5, 5), QPoint(9, 9), QPoint(5, 13)}));
    // The hot spot 2,9 sits at the left corner of the white tip, which starts at 1,9.
    return QCursor(pixmap, 2, 9);
}

void DottedLine(CDC& dc, COLORREF color, int x1, int y1, int x2, int y2)
{
    QPainter* painter = dc.Painter();
    // Save and restore keep the antialiasing and pen changes from reaching later drawing on the
    // same painter; a pen width of 0 is Qt's one-pixel cosmetic pen.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(ColorFromColorRef(color), 0, Qt::DotLine));
    painter->drawLine(x1, y1, x2, y2);
    painter->restore();
}

}  // namespace

CAlignImageStatic::CAlignImageStatic(QWidget* parent)
    : QWidget(parent), m_cursorHand(Qt::OpenHandCursor), m_cursorPaint(MakePaintCursor()),
      m_cursorErase(MakeEraseCursor())
{
    // Paint fills the whole client black first, so Qt does not need to erase the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves arrive without a pressed button too, so the cursor follows Shift while hovering.
    setMouseTracking(true);
}

CAlignImageStatic::~CAlignImageStatic() = default;

bool CAlignImageStatic::CreateOver(QWidget* parent, QWidget* placeholder)
{
    return CreateOverPlaceholder(this, parent, placeholder);
}

void CAlignImageStatic::FitImage() { m_image.Create(width(), height(), 24); }

WorkAreaMapping CAlignImageStatic::Mapping() const
{
    // A snapshot of image size, view position and zoom that the picture, view and widget
    // conversions use.
    return {m_image.GetWidth(), m_image.GetHeight(), m_ptView.x, m_ptView.y, m_nZoom};
}

void CAlignImageStatic::AddLine(int x1, int y1, int x2, int y2)
{
    AlignLine line;
    line.x1 = x1, line.y1 = y1, line.x2 = x2, line.y2 = y2;
    // The new line's bisector is intersected with every earlier line's bisector, so the third line
    // adds up to two crossings and n lines give up to n(n-1)/2; each crossing is a copy of the
    // older line with x and y set.
    const LineBisector bisector(x1, y1, x2, y2);
    for (const AlignLine& other : m_lines) {
        AlignLine crossing = other;
        if (IntersectBisectors(bisector, LineBisector(other.x1, other.y1, other.x2, other.y2), crossing.x, crossing.y))
            m_intersections.push_back(crossing);
    }
    m_lines.push_back(line);
    update();
}

void CAlignImageStatic::ClearLines()
{
    // Both lists are emptied together because crossings belong to their lines; this method does
    // not repaint.
    m_lines.clear();
    m_intersections.clear();
}

void CAlignImageStatic::SetToolMode(int tool)
{
    m_nToolMode = tool;
    // Reads the live Shift state so the cursor matches the new tool at once rather than after the
    // next mouse move.
    RefreshCursor(QApplication::keyboardModifiers() & Qt::ShiftModifier);
}

void CAlignImageStatic::paintEvent(QPaintEvent*)
{
    COffscreenDC dc(this);
    Paint(dc, CRect(0, 0, width(), height()));
}

void CAlignImageStatic::Paint(CDC& dc, const CRect& client)
{
    // Black first: with no pixels the area stays plain black.
    dc.FillSolidRect(client, kBlack);
    if (!m_image.HasPixels())
        return;
    const WorkAreaMapping map = Mapping();
    {
        CDcKitCanvas canvas(dc);
        // The image is centred; a client 800 wide with an image 640 wide puts it at x 80. The
        // canvas lives only in this block, so it is gone before the later drawing on dc.
        m_image.Draw(canvas, (client.Width() - map.width) / 2, (client.Height() - map.height) / 2);
    }
    dc.FrameRect(client, kBlack);
    PaintReferenceFrame(dc, client, map);
    // The rotation cross is drawn only at zoom 1, where the offsets need no scaling; width 640,
    // rotation x 100 and view x 40 put it at 380. Each arm is 30 pixels long and 2 thick.
    if (m_nZoom == 1) {
        const int mx = map.width / 2 + m_ptRotation.x - m_ptView.x;
        const int my = map.height / 2 + m_ptRotation.y - m_ptView.y;
        dc.FillSolidRect(CRect(mx - 1, my - 15, mx + 1, my + 15), kWhite);
        dc.FillSolidRect(CRect(mx - 15, my - 1, mx + 15, my + 1), kWhite);
    }
    PaintLines(dc, map);
    // The difference is shown only when positive, with three decimals at the top-left.
    if (m_fDifference > 0.0f) {
        dc.SetTextColor(kWhite);
        dc.SetBkMode(TRANSPARENT);
        CRect text = client;
        dc.DrawText(QString::asprintf(" %.3f", double(m_fDifference)), &text, DT_LEFT | DT_SINGLELINE);
    }
    // Pins are drawn last so they stay on top.
    PaintPins(dc, map);
}

void CAlignImageStatic::PaintReferenceFrame(CDC& dc, const CRect& client, const WorkAreaMapping& map)
{
    // The reference picture's corners in widget coordinates; the black bars below cover everything
    // outside them.
    const int left = map.PictureToWidgetX(0, m_nReferenceWidth);
    const int top = map.PictureToWidgetY(0, m_nReferenceHeight);
    const int right = map.PictureToWidgetX(m_nReferenceWidth, m_nReferenceWidth);
    const int bottom = map.PictureToWidgetY(m_nReferenceHeight, m_nReferenceHeight);
    if (left > 0)
        dc.FillSolidRect(CRect(client.left, client.top, left, client.bottom), kBlack);
    if (right < client.right)
        dc.FillSolidRect(CRect(right, client.top, client.right, client.bottom), kBlack);
    if (top > 0)
        dc.FillSolidRect(CRect(client.left, client.top, client.right, top), kBlack);
    if (bottom < client.bottom)
        dc.FillSolidRect(CRect(client.left, bottom, client.right, client.bottom), kBlack);
    CRect frame(left, top, right, bottom);
    dc.FrameRect(frame, kBlack);
    frame = CRect(left - 1, top - 1, right + 1, bottom + 1);
    // A black edge on the reference frame with a light grey line one pixel outside it.
    dc.FrameRect(frame, RGB(192, 192, 192));

    dc.SetTextColor(RGB(200, 200, 255));
    dc.SetBkMode(TRANSPARENT);
    // The fixed caption is centred in a band 100 pixels high just above the reference's top edge.
    CRect band(left, top - 100, right, top);
    dc.DrawText(QStringLiteral("HC SVNT DRACONES"), &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CAlignImageStatic::PaintLines(CDC& dc, const WorkAreaMapping& map)
{
    for (const AlignLine& line : m_lines) {
        // Lines are stored in view coordinates and converted here, with 4 by 4 squares at both
        // ends.
        const int x1 = map.ViewToWidgetX(line.x1), y1 = map.ViewToWidgetY(line.y1);
        const int x2 = map.ViewToWidgetX(line.x2), y2 = map.ViewToWidgetY(line.y2);
        DottedLine(dc, kWhite, x1, y1, x2, y2);
        dc.FillSolidRect(CRect(x1 - 2, y1 - 2, x1 + 2, y1 + 2), kWhite);
        dc.FillSolidRect(CRect(x2 - 2, y2 - 2, x2 + 2, y2 + 2), kWhite);
        int xa, ya, xb, yb;
        // The bisector is clipped to the image size and drawn only when Segment returns a visible
        // piece.
        if (LineBisector(x1, y1, x2, y2).Segment(map.width, map.height, xa, ya, xb, yb))
            DottedLine(dc, kRed, xa, ya, xb, yb);
    }
    for (const AlignLine& crossing : m_intersections) {
        const int x = int(map.ViewToWidgetX(crossing.x)), y = int(map.ViewToWidgetY(crossing.y));
        // Crossings get 10 by 10 red squares only when strictly inside the image.
        if (x > 0 && x < map.width && y > 0 && y < map.height)
            dc.FillSolidRect(CRect(x - 5, y - 5, x + 5, y + 5), kRed);
    }
}

void CAlignImageStatic::PaintPins(CDC& dc, const WorkAreaMapping& map)
{
    if (!m_pPins)
        return;
    for (int i = 0; i < m_pPins->GetCount(); ++i) {
        const Pin& pin = (*m_pPins)[i];
        // Pins use current picture coordinates, mapped with the current picture's size; each gets
        // a red 30-pixel cross with a white-edged magenta square.
        const int x = map.PictureToWidgetX(pin.x, m_nCurrentWidth);
        const int y = map.PictureToWidgetY(pin.y, m_nCurrentHeight);
        dc.FillSolidRect(CRect(x - 1, y - 15, x + 1, y + 15), kRed);
        dc.FillSolidRect(CRect(x - 15, y - 1, x + 15, y + 1), kRed);
        dc.FillSolidRect(CRect(x - 5, y - 5, x + 5, y + 5), kWhite);
        dc.FillSolidRect(CRect(x - 4, y - 4, x + 4, y + 4), RGB(255, 0, 255));
    }
}

void CAlignImageStatic::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // Only the left and right buttons are handled; other buttons are ignored.
    if (event->button() == Qt::LeftButton)
        OnLeftButtonDown(point, event->modifiers() & Qt::ShiftModifier);
    else if (event->button() == Qt::RightButton)
        OnRightButtonDown(point);
}

void CAlignImageStatic::mouseMoveEvent(QMouseEvent* event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    RefreshCursor(shift);
    if (!m_bDragging)
        return;
    const QPoint point = event->position().toPoint();
    // Pan mode drags and right-button drags both pan; any other drag continues the mask stroke.
    if (m_nToolMode == kToolPan || m_bRightButton) {
        m_ptPan = PanFor(point);
        PostScrollToParent(this, SB_THUMBTRACK);
    } else if (m_pOwner) {
        m_pOwner->PaintMaskStroke(point.x() - width() / 2, point.y() - height() / 2, PaintsWith(shift), true);
    }
}

void CAlignImageStatic::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        OnLeftButtonUp(point);
    else if (event->button() == Qt::RightButton)
        OnRightButtonUp(point);
}

void CAlignImageStatic::OnLeftButtonDown(const QPoint& point, bool shift)
{
    m_bRightButton = false;
    if (m_bPreview) {
        // The next press brings the pair view back from a masked Quick Preview.
        RefreshCursor(shift);
        m_ptViewAtDragStart = m_ptPan = m_pOwner ? m_pOwner->GetViewPosition() : m_ptView;
        m_bPreview = false;
        PostScrollToParent(this, SB_ENDSCROLL);
    }
    // The widget pressed keeps the mouse until the release, as a captured window does.
    if (m_nToolMode == kToolPaint || m_nToolMode == kToolErase) {
        m_bDragging = true;
        if (m_pOwner)
            m_pOwner->PaintMaskStroke(point.x() - width() / 2, point.y() - height() / 2, PaintsWith(shift), false);
        return;
    }
    StartPan(point, SB_THUMBTRACK);
}

void CAlignImageStatic::OnRightButtonDown(const QPoint& point)
{
    m_bRightButton = true;
    // In pan mode the right button does nothing; in paint or erase modes a right drag pans without
    // touching the mask.
    if (m_nToolMode == kToolPan)
        return;
    StartPan(point, SB_THUMBTRACK);
}

void CAlignImageStatic::StartPan(const QPoint& point, int code)
{
    m_bDragging = true;
    m_ptDragStart = {point.x(), point.y()};
    RefreshCursor(false);
    // m_ptPan starts at the current view, so the first posted code carries an unchanged position.
    m_ptViewAtDragStart = m_ptPan = m_pOwner ? m_pOwner->GetViewPosition() : m_ptView;
    PostScrollToParent(this, code);
}

void CAlignImageStatic::EndPan(const QPoint& point)
{
    RefreshCursor(false);
    m_ptPan = PanFor(point);
    PostScrollToParent(this, SB_ENDSCROLL);
}

CPoint CAlignImageStatic::PanFor(const QPoint& point) const
{
    // The view moves against the mouse: view 100,50 at the start, press at 300,200 and mouse now
    // at 320,190 give 80,60.
    return {m_ptViewAtDragStart.x + m_ptDragStart.x - point.x(), m_ptViewAtDragStart.y + m_ptDragStart.y - point.y()};
}

void CAlignImageStatic::OnLeftButtonUp(const QPoint& point)
{
    m_bRightButton = false;
    if (!m_bDragging)
        return;
    m_bDragging = false;
    // In paint or erase mode a left release only ends the stroke; a pan is finished only in pan
    // mode.
    if (m_nToolMode == kToolPan)
        EndPan(point);
}

void CAlignImageStatic::OnRightButtonUp(const QPoint& point)
{
    m_bRightButton = false;
    if (!m_bDragging)
        return;
    m_bDragging = false;
    // Mirrors OnRightButtonDown: only the right-drag pan of paint or erase modes is finished here.
    if (m_nToolMode != kToolPan)
        EndPan(point);
}

void CAlignImageStatic::RefreshCursor(bool shift)
{
    // Order of precedence: the eraser while the erase tool is active or Shift is held (in any
    // mode), then the brush for paint mode, then the hand while dragging; the right button
    // suppresses both mask cursors.
    if ((m_nToolMode == kToolErase || shift) && !m_bRightButton)
        setCursor(m_cursorErase);
    else if (m_nToolMode == kToolPaint && !m_bRightButton)
        setCursor(m_cursorPaint);
    else if (m_bDragging)
        setCursor(m_cursorHand);
    else
        unsetCursor();
}
