/*
 * Draws a framed picker panel. Its middle shows a shaded picture, which RenderMixerShading renders
 * into m_picture from a cached colour field built from the corners; in flat mode a cross-hair
 * marker is drawn over it. A left-button drag maps the pointer through m_markerRect, set by Paint,
 * into the x and y ranges, re-renders, repaints and posts scroll codes. m_bEnabled is copied at
 * each paint and gates the mouse.
 */
#include "ui/MixerTriangle.h"

#include "platform/qt/ControlProperties.h"
#include "platform/qt/Dc.h"
#include "platform/qt/HScrollEvent.h"
#include "platform/qt/OffscreenDC.h"
#include "platform/qt/WinConstants.h"
#include "res/Resource.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int kMaxCorners = 10;
constexpr int kPictureInset = 6;
constexpr COLORREF kPanel = RGB(132, 137, 150);
constexpr COLORREF kOuterFrame = RGB(120, 126, 136);
constexpr COLORREF kInnerFrame = RGB(92, 97, 105);
constexpr COLORREF kImageModeFill = RGB(80, 85, 100);
constexpr COLORREF kCrossHair = RGB(136, 35, 35);
constexpr COLORREF kMarkerFill = RGB(214, 112, 112);
constexpr COLORREF kBlack = RGB(0, 0, 0);
}  // namespace

CMixerTriangle::CMixerTriangle(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CMixerTriangle::CreateOver(QWidget* parent, QWidget* placeholder)
{
    if (!parent || !placeholder)
        return false;
    // Maps the placeholder's top-left through the top-level window into parent coordinates.
    const QPoint topLeft = parent->mapFrom(placeholder->window(), placeholder->mapTo(placeholder->window(), QPoint()));
    setParent(parent);
    setGeometry(QRect(topLeft, placeholder->size()));
    SetDlgCtrlID(this, IDC_CREATED_OVER);
    // Rendered after the geometry is set, because the picture's size comes from the widget's size.
    RenderPicture();
    show();
    return true;
}

void CMixerTriangle::AddCorner(int x, int y, COLORREF color)
{
    if (int(m_corners.size()) >= kMaxCorners)
        return;
    m_corners.push_back({x, y, color});
    // Emptying the cache makes the next RenderPicture rebuild the field with the new corner.
    m_colorField.clear();
}

void CMixerTriangle::SetMarker(int x, int y)
{
    m_markerX = std::clamp(x, m_xMin, m_xMax);
    m_markerY = std::clamp(y, m_yMin, m_yMax);
    RenderPicture();
}

void CMixerTriangle::SetSphere(bool sphere)
{
    m_bSphere = sphere;
    RenderPicture();
}

void CMixerTriangle::RenderPicture()
{
    if (!m_bImageMode)
        return;
    if (m_pfnColor)
        m_lightColor = m_pfnColor(m_markerX, m_markerY);
    // A 150x150 widget gives a 138x138 picture, six pixels in from each side; at 12 pixels or less
    // nothing is rendered.
    const int width = std::max(0, this->width() - 2 * kPictureInset);
    const int height = std::max(0, this->height() - 2 * kPictureInset);
    if (width == 0 || height == 0)
        return;
    if (m_picture.size() != QSize(width, height)) {
        m_picture = QImage(width, height, QImage::Format_RGB32);
        // A resized picture needs a field of the new size.
        m_colorField.clear();
    }
    if (m_colorField.empty())
        m_colorField = BuildColorField(m_corners, width, height, m_baseColor);
    MixerShadingParams params;
    params.sphere = m_bSphere;
    params.markerX = m_markerX;
    params.markerY = m_markerY;
    params.xMin = m_xMin;
    params.xMax = m_xMax;
    params.yMin = m_yMin;
    params.yMax = m_yMax;
    params.lightColor = m_lightColor;
    params.specularColor = m_specularColor;
    params.baseColor = m_baseColor;
    params.diffuse = m_diffuse;
    params.specular = m_specular;
    // RGB32 rows are whole 32-bit words with no padding: the picture is rendered in place. A
    // surface too small to light leaves it (opaque) black.
    m_picture.fill(Qt::black);
    RenderMixerShading(params, m_colorField, width, height, reinterpret_cast<std::uint32_t*>(m_picture.bits()));
}

CRect CMixerTriangle::MarkerRectFor(const QRect& client) const
{
    CRect rect(0, 0, client.width(), client.height());
    rect.DeflateRect(5, 5);
    return rect;
}

void CMixerTriangle::Paint(CDC& dc)
{
    CRect client(0, 0, width(), height());
    dc.FillSolidRect(client, kPanel);
    dc.FrameRect(client, kBlack);
    CRect frame = client;
    frame.DeflateRect(3, 3);
    dc.FrameRect(frame, kOuterFrame);
    frame.DeflateRect(1, 1);
    dc.FrameRect(frame, kInnerFrame);
    // At the default 128 in 0..255, xf is about 0.502, so the flat fill is RGB(80, 85, 100);
    // across the range, red runs from 50 to 110 and blue from 70 to 130.
    const float xf = float(m_markerX - m_xMin) / float(m_xMax - m_xMin);
    const float yf = float(m_markerY - m_yMin) / float(m_yMax - m_yMin);
    const COLORREF plain = m_bImageMode ? kImageModeFill
                                        : RGB(int(xf * 60 - 30 + 80), 85, int(yf * 60 - 30 + 100));
    CRect inner = frame;
    inner.DeflateRect(1, 1);
    dc.FillSolidRect(inner, plain);
    dc.FrameRect(inner, kBlack);
    inner.DeflateRect(1, 1);
    // Six pixels in from each side, where the picture is drawn; MoveMarkerTo maps the pointer
    // through it.
    m_markerRect = inner;
    if (m_bImageMode && !m_picture.isNull())
        dc.Painter()->drawImage(kPictureInset, kPictureInset, m_picture);
    if (m_bSphere || !m_bShowMarker)
        return;
    // With m_markerRect starting at 6 and 138 wide, xf 0.5 gives mx = 75 and a 9x9 box from 71 to
    // 79.
    const int mx = int(float(m_markerRect.Width()) * xf + float(m_markerRect.left));
    const int my = int(float(m_markerRect.Height()) * yf + float(m_markerRect.top));
    dc.FillSolidRect(m_markerRect.left, my, m_markerRect.Width(), 1, kCrossHair);
    dc.FillSolidRect(mx, m_markerRect.top, 1, m_markerRect.Height(), kCrossHair);
    const CRect box(mx - 4, my - 4, mx + 5, my + 5);
    dc.FillSolidRect(box, kMarkerFill);
    dc.FrameRect(box, kBlack);
}

void CMixerTriangle::paintEvent(QPaintEvent*)
{
    // Sampled here, so the mouse handlers follow the enabled state seen at the last paint.
    m_bEnabled = isEnabled();
    COffscreenDC dc(this);
    Paint(dc);
}

QImage CMixerTriangle::Grab()
{
    QImage image(size(), QImage::Format_RGB32);
    {
        COffscreenDC dc(&image);
        Paint(dc);
    }
    return image;
}

void CMixerTriangle::MoveMarkerTo(const QPoint& position)
{
    // Before the first paint m_markerRect is empty, so the rectangle five pixels in from the edges
    // is used.
    if (m_markerRect.IsRectEmpty())
        m_markerRect = MarkerRectFor(rect());
    const float fx = float(position.x() - m_markerRect.left) / float(m_markerRect.Width());
    const float fy = float(position.y() - m_markerRect.top) / float(m_markerRect.Height());
    // A press at x 75 with left 6 and width 138 gives fx 0.5 and a marker of int(255 * 0.5) = 127;
    // drags outside clamp to the range ends.
    m_markerX = std::clamp(int(float(m_xMax - m_xMin) * fx + float(m_xMin)), m_xMin, m_xMax);
    m_markerY = std::clamp(int(float(m_yMax - m_yMin) * fy + float(m_yMin)), m_yMin, m_yMax);
    RenderPicture();
}

void CMixerTriangle::mousePressEvent(QMouseEvent* event)
{
    if (!m_bEnabled || event->button() != Qt::LeftButton)
        return;
    MoveMarkerTo(event->position().toPoint());
    m_bDragging = true;
    // The grab keeps moves and the release coming while the pointer is outside.
    grabMouse();
    update();
}

void CMixerTriangle::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bDragging)
        return;
    MoveMarkerTo(event->position().toPoint());
    // repaint draws the new marker at once, before the parent hears SB_THUMBTRACK.
    repaint();
    if (m_bEnabled)
        PostScrollToParent(this, SB_THUMBTRACK);
}

void CMixerTriangle::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_bDragging || event->button() != Qt::LeftButton)
        return;
    m_bDragging = false;
    releaseMouse();
    if (m_bEnabled)
        PostScrollToParent(this, SB_ENDSCROLL);
}
