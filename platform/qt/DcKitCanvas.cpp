#include "platform/qt/DcKitCanvas.h"

#include "platform/qt/Dc.h"

#include <QImage>
#include <QPainter>

#include <limits>

void CDcKitCanvas::DrawRgb32(int x, int y, const std::uint32_t* pixels, int width, int height, std::size_t stride)
{
    if (!pixels || width <= 0 || height <= 0 || stride < static_cast<std::size_t>(width) ||
        stride > static_cast<std::size_t>(std::numeric_limits<int>::max() / 4))
        return;
    // Wraps the caller's pixels without copying; the DC's clip region limits what is drawn.
    const QImage block(reinterpret_cast<const uchar*>(pixels), width, height, static_cast<qsizetype>(stride * 4),
                       QImage::Format_RGB32);
    m_dc.Painter()->drawImage(x, y, block);
}
