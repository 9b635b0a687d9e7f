/*
 * Implements the curve editor widget on top of its CCurveTable base. A change to points goes
 * through Rebuild (table, then picture), and a change to display settings goes through
 * RenderCanvas alone. paintEvent only copies the finished canvas to the screen and draws point
 * handles over it. A left press picks or adds a point, moves drag it through DragSelectedTo, and
 * the left release or a right-click deletion ends the edit with a posted SB_ENDSCROLL. m_bDragging
 * and m_nSelected are shared by the mouse handlers and PaintHandles, so the release clears both.
 */
#include "ui/CurveWnd.h"

#include "platform/qt/HScrollEvent.h"
#include "platform/qt/OffscreenDC.h"
#include "platform/qt/WinConstants.h"
#include "platform/archive/CurveFile.h"
#include "ui/PlaceholderControl.h"

#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr COLORREF kHoverEnd = RGB(192, 192, 180);
constexpr COLORREF kHoverSquare = RGB(102, 106, 115);
constexpr COLORREF kHoverArrow = RGB(190, 193, 180);
constexpr COLORREF kCursorDot = RGB(192, 192, 192);
constexpr COLORREF kDragMarker = RGB(255, 176, 87);
constexpr COLORREF kDragSquare = RGB(164, 82, 0);
constexpr COLORREF kDragCentre = RGB(255, 233, 210);

// Converts to the file system's 8-bit encoding, because the curve-file functions take a
// std::string path.
std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Four one-pixel columns beside (px, py), 1, 3, 5 and 7 pixels tall; direction +1 right, -1 left.
void EndTriangle(CDC& dc, int px, int py, int direction, COLORREF color)
{
    // Column k is 2k+1 pixels tall, centred on py: k = 0 gives one pixel at px + direction, and k
    // = 3 gives rows py-3..py+3 at px + 4*direction, so the triangle widens away from the point.
    for (int k = 0; k < 4; ++k)
        dc.FillSolidRect(px + direction * (1 + k), py - k, 1, 2 * k + 1, color);
}

// A 3 x 3 square above-left-right of (px, py) with its own centre pixel.
void PointSquare(CDC& dc, int px, int py, COLORREF square, COLORREF centre)
{
    // The square covers columns px-1..px+1 and rows py-2..py, so (px, py-1) is its middle pixel.
    dc.FillSolidRect(px - 1, py - 2, 3, 3, square);
    dc.SetPixel(px, py - 1, centre);
}

}  // namespace

CCurveWnd::CCurveWnd(QWidget* parent) : QWidget(parent)
{
    // Qt skips erasing before paintEvent, which draws the canvas image over the widget once the
    // canvas is allocated.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves with no button pressed still arrive, so the hover handles and the cursor dot follow
    // the mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

CCurveWnd::~CCurveWnd() = default;

bool CCurveWnd::CreateOver(QWidget* parent, QWidget* placeholder)
{
    if (!CreateOverPlaceholder(this, parent, placeholder))
        return false;
    // Sized to the placed widget so canvas pixels map one to one onto widget pixels; Rebuild
    // renders into it, so it must be allocated first.
    m_canvas.Allocate(width(), height());
    Rebuild();
    return true;
}

void CCurveWnd::ResetPoints()
{
    CCurveTable::ResetPoints(m_bMidLine);
    Rebuild();
    update();
}

void CCurveWnd::SetMidLineMode(bool midLine)
{
    m_bMidLine = midLine;
    CCurveTable::ResetPoints(m_bMidLine);
    Rebuild();
}

bool CCurveWnd::SetEditable(bool editable)
{
    // The previous state is returned so a caller can restore it later.
    const bool previous = m_bEditable;
    m_bEditable = editable;
    RenderCanvas();
    update();
    return previous;
}

void CCurveWnd::SetDisplayOptions(bool greyUnder, bool greyOver, bool histogram, bool weightedBackdrop)
{
    m_bGreyUnder = greyUnder;
    m_bGreyOver = greyOver;
    m_bHistogram = histogram;
    m_bWeightedBackdrop = weightedBackdrop;
    RenderCanvas();
    update();
}

void CCurveWnd::SetHueBackdrop(bool enable, float skew)
{
    // Any old backdrop is dropped first, so disabling it, or calling this before allocation,
    // leaves none; a new one is built at the canvas size because Render reads width x height
    // pixels from it.
    m_pHueBackdrop.reset();
    m_fHueSkew = skew;
    if (enable && m_canvas.Width() > 0)
        m_pHueBackdrop = CCurveCanvas::MakeHueBackdrop(m_canvas.Width(), m_canvas.Height(), skew);
    RenderCanvas();
    update();
}

// Only zeroes the bars; the picture shows them cleared after the next RenderCanvas.
void CCurveWnd::ClearHistogram() { std::fill(std::begin(m_histogram), std::end(m_histogram), std::uint8_t(0)); }

void CCurveWnd::EnableCurve(bool enable)
{
    // paintEvent tests isEnabled to hide the handles of a disabled editor.
    setEnabled(enable);
    RenderCanvas();
    update();
}

void CCurveWnd::Rebuild()
{
    BuildLut();
    RenderCanvas();
}

void CCurveWnd::RenderCanvas()
{
    // A fresh style is filled on each render; the table, histogram and backdrop go in as pointers,
    // so they must be current before this runs.
    CurveCanvasStyle style;
    style.lut = GetLut();
    style.histogram = m_histogram;
    style.hueBackdrop = m_pHueBackdrop.get();
    style.curveColor = m_crCurve;
    style.alpha = m_nAlpha;
    style.dragging = m_bDragging;
    style.greyUnder = m_bGreyUnder;
    style.greyOver = m_bGreyOver;
    style.histogramOverlay = m_bHistogram;
    style.midLine = m_bMidLine;
    style.weightedBackdrop = m_bWeightedBackdrop;
    style.editable = m_bEditable;
    m_canvas.Render(style);
}

bool CCurveWnd::SaveCurve(const QString& path, LinkRule links) const
{
    return WriteCurveFile(LocalPath(path), GetPoints(), links);
}

bool CCurveWnd::LoadCurve(const QString& path)
{
    std::vector<CurvePoint> loaded;
    // The points are replaced only after a successful read, so a failed load leaves the curve as
    // it was.
    if (!ReadCurveFile(LocalPath(path), loaded))
        return false;
    Points() = std::move(loaded);
    Rebuild();
    update();
    return true;
}

// Maps a pixel column to an input 0..255; with width 256, x = 128 gives 32640 / 256 = 127. Columns
// outside the widget clamp to 0 or 255, and max(1, ...) avoids a zero divisor before layout.
int CCurveWnd::InputAt(int x) const { return std::clamp(x * 255 / std::max(1, width()), 0, 255); }

int CCurveWnd::PointNear(int a) const
{
    // Reach is in unit x. With width 300 it is 300 / 7650, about 0.039, so a point at x = 0.5 is
    // found for inputs 118..137; where reaches overlap, the lower index wins.
    const double reach = double(width()) / (30.0 * 255.0);
    const std::vector<CurvePoint>& points = GetPoints();
    for (std::size_t i = 0; i < points.size(); ++i)
        if (std::fabs(points[i].x - a / 255.0) < reach)
            return int(i);
    return -1;
}

void CCurveWnd::mousePressEvent(QMouseEvent* event)
{
    if (!m_bEditable) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    m_ptMouse = {pos.x(), pos.y()};
    if (event->button() == Qt::RightButton) {
        // No deletion during a drag, since erasing a point would shift the index held in
        // m_nSelected.
        if (!m_bDragging)
            DeletePointNear(pos.x());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_bDragging = true;
    const int a = InputAt(pos.x());
    m_nSelected = PointNear(a);
    if (m_nSelected < 0) {
        // A new point on the current curve, so nothing changes until the mouse moves.
        const double x = a / 255.0;
        AddPoint(x, GetLut()[a] / 255.0);
        SortPoints();
        const std::vector<CurvePoint>& points = GetPoints();
        // The search matches the same a / 255.0 value that was added, so it finds the new point's
        // index after sorting.
        m_nSelected = int(std::find_if(points.begin(), points.end(), [x](const CurvePoint& p) { return p.x == x; }) -
                          points.begin());
    }
    // Re-rendered so that style.dragging takes effect at once.
    RenderCanvas();
    update();
}

void CCurveWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bEditable) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    m_ptMouse = {pos.x(), pos.y()};
    // Without a selected point a move only repaints, which moves the hover handles.
    if (m_bDragging && m_nSelected >= 0)
        DragSelectedTo(pos);
    update();
}

void CCurveWnd::DragSelectedTo(const QPoint& position)
{
    std::vector<CurvePoint>& points = Points();
    const int last = int(points.size()) - 1;
    // Returns when the index no longer names a point.
    if (m_nSelected > last)
        return;
    // Row 0 is the top, so it gives y = 1: with height 200, row 50 gives 0.75.
    const double y = std::clamp(1.0 - double(position.y()) / height(), 0.0, 1.0);
    const double x = std::clamp(double(position.x()) / width(), 0.0, 1.0);
    CurvePoint& point = points[std::size_t(m_nSelected)];
    point.y = y;
    // End points keep their x and only change y; interior points also move sideways.
    if (m_nSelected > 0 && m_nSelected < last) {
        // Neighbours keep a margin of 7 pixels, so the points stay in order.
        const double margin = 7.0 / width();
        point.x = x;
        if (point.x - points[std::size_t(m_nSelected - 1)].x < margin)
            point.x = points[std::size_t(m_nSelected - 1)].x + margin;
        if (points[std::size_t(m_nSelected + 1)].x - point.x < margin)
            point.x = points[std::size_t(m_nSelected + 1)].x - margin;
    }
    if (m_pHueBackdrop) {
        // The hue wraps around: both ends move together.
        if (m_nSelected == 0)
            points.back().y = y;
        else if (m_nSelected == last)
            points.front().y = y;
    }
    // Rebuilds the table from the moved points; mouseMoveEvent then calls update.
    Rebuild();
}

void CCurveWnd::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left release that ends a drag is handled here; every other release gets the default
    // handling.
    if (!m_bEditable || event->button() != Qt::LeftButton || !m_bDragging) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_bDragging = false;
    m_nSelected = -1;
    RenderCanvas();
    update();
    // Sent after rendering, so a parent that reads GetLut sees the final curve.
    NotifyEnd();
}

void CCurveWnd::DeletePointNear(int x)
{
    const int index = PointNear(InputAt(x));
    // The two end points are never deleted; a miss (-1) also fails this test.
    if (index <= 0 || index >= int(GetPoints().size()) - 1)
        return;
    Points().erase(Points().begin() + index);
    SortPoints();
    Rebuild();
    update();
    NotifyEnd();
}

// The parent's horizontal-scroll handler hears SB_ENDSCROLL as the end of an edit.
void CCurveWnd::NotifyEnd() { PostHScroll(this, SB_ENDSCROLL, 0); }

void CCurveWnd::keyPressEvent(QKeyEvent* event)
{
    // Delete must not reach the dialog while the editor has the focus.
    if (event->key() == Qt::Key_Delete) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CCurveWnd::paintEvent(QPaintEvent*)
{
    COffscreenDC dc(this);
    const CRect client(0, 0, width(), height());
    if (m_canvas.Width() > 0) {
        // The QImage wraps the canvas pixels without copying; Format_RGB32 fits 0xFFRRGGBB with
        // the top row first, and the image is drawn while the pixels live.
        const QImage picture(reinterpret_cast<const uchar*>(m_canvas.Pixels()), m_canvas.Width(), m_canvas.Height(),
                             QImage::Format_RGB32);
        dc.Painter()->drawImage(0, 0, picture);
    }
    dc.FrameRect(client, RGB(0, 0, 0));
    if (!isEnabled() || !m_bEditable)
        return;
    PaintHandles(dc);
}

void CCurveWnd::PaintHandles(CDC& dc) const
{
    const int w = width(), h = height();
    const std::vector<CurvePoint>& points = GetPoints();
    const int last = int(points.size()) - 1;
    // py turns y upward: with h = 200, y = 0.25 gives row 150.
    auto px = [&](const CurvePoint& p) { return int(w * p.x); };
    auto py = [&](const CurvePoint& p) { return int(h - h * p.y); };

    if (m_bDragging) {
        if (m_nSelected < 0 || m_nSelected > last)
            return;
        const int x = px(points[std::size_t(m_nSelected)]);
        // The marker's row comes from the table at the handle's column, so it sits on the drawn
        // curve.
        const int y = int(h - GetLut()[InputAt(x)] / 255.0 * h);
        if (m_nSelected == 0 || m_nSelected == last) {
            EndTriangle(dc, x, y, m_nSelected == 0 ? 1 : -1, kDragMarker);
            return;
        }
        PointSquare(dc, x, y, kDragSquare, kDragCentre);
        // Four 5-pixel arms around the square, leaving a gap of one or two pixels on each side.
        dc.FillSolidRect(x, y + 2, 1, 5, kDragMarker);
        dc.FillSolidRect(x - 7, y - 1, 5, 1, kDragMarker);
        dc.FillSolidRect(x + 3, y - 1, 5, 1, kDragMarker);
        dc.FillSolidRect(x, y - 7, 1, 5, kDragMarker);
        return;
    }

    const int hovered = PointNear(InputAt(m_ptMouse.x));
    for (int i = 0; i <= last; ++i) {
        const int x = px(points[std::size_t(i)]), y = py(points[std::size_t(i)]);
        if (i != hovered) {
            dc.FillSolidRect(x - 1, y - 1, 2, 2, RGB(0, 0, 0));
        } else if (i == 0 || i == last) {
            EndTriangle(dc, x, y, i == 0 ? 1 : -1, kHoverEnd);
        } else {
            PointSquare(dc, x, y, kHoverSquare, RGB(255, 255, 255));
            // Rows y-3 up to y-6 have widths 1, 3, 5 and 7, an arrow that widens upward and points
            // down at the square.
            for (int k = 0; k < 4; ++k)
                dc.FillSolidRect(x - k, y - 3 - k, 2 * k + 1, 1, kHoverArrow);
        }
    }
    // With no point near the cursor, a dot on the curve marks where a left click would add a
    // point.
    if (hovered < 0) {
        const int y = h - std::min(255, GetLut()[InputAt(m_ptMouse.x)] * h / 255);
        dc.FillSolidRect(m_ptMouse.x - 1, y - 1, 2, 2, kCursorDot);
    }
}
