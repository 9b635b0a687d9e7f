/*
 * Both constructors size an image to the painted area and attach a painter translated into target
 * coordinates; the destructor ends that painter and draws the image onto the widget or image in
 * one call.
 */
#include "platform/qt/OffscreenDC.h"

#include <QApplication>
#include <QWidget>

namespace {
CRect RectOf(int width, int height, const CRect* rect) { return rect ? *rect : CRect(0, 0, width, height); }
}  // namespace

COffscreenDC::COffscreenDC(QWidget* target, const CRect* rect)
    : m_targetWidget(target), m_rect(RectOf(target->width(), target->height(), rect))
{
    Begin(target->font(), target->devicePixelRatioF());
}

COffscreenDC::COffscreenDC(QImage* target, const CRect* rect)
    : m_targetImage(target), m_rect(RectOf(target->width(), target->height(), rect))
{
    Begin(QApplication::font(), 1.0);
}

void COffscreenDC::Begin(const QFont& font, qreal pixelRatio)
{
    // On a scaled screen every logical pixel covers whole device pixels, so the rules still hold.
    m_image = QImage(std::max(1, static_cast<int>(m_rect.Width() * pixelRatio)),
                     std::max(1, static_cast<int>(m_rect.Height() * pixelRatio)), QImage::Format_RGB32);
    m_image.setDevicePixelRatio(pixelRatio);
    // Pixels the paint code leaves untouched come out black.
    m_image.fill(Qt::black);
    m_memoryPainter.begin(&m_image);
    m_memoryPainter.setFont(font);
    // Drawing at the rect's top-left lands on the image's origin.
    m_memoryPainter.translate(-m_rect.left, -m_rect.top);
    Attach(&m_memoryPainter, m_rect);
}

COffscreenDC::~COffscreenDC()
{
    m_memoryPainter.end();
    if (m_rect.IsRectEmpty())
        return;
    if (m_targetWidget) {
        QPainter target(m_targetWidget);
        target.drawImage(m_rect.left, m_rect.top, m_image);
    } else if (m_targetImage) {
        QPainter target(m_targetImage);
        target.drawImage(m_rect.left, m_rect.top, m_image);
    }
}
