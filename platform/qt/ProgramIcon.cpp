/*
 * Paints the icon on a transparent pixmap scaled from a 64 by 64 grid, so one set of coordinates
 * serves every size; ProgramIcon adds six such pixmaps to one icon.
 */
#include "platform/qt/ProgramIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QPixmap ProgramIconPixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on the 64 x 64 grid of the SVG picture.
    painter.scale(size / 64.0, size / 64.0);

    // The gradient runs across the frame's width, from its left edge at 4 to its right edge at 60.
    QLinearGradient sky(4, 0, 60, 0);
    sky.setColorAt(0, QColor(0x1e, 0x1e, 0x3c));
    sky.setColorAt(1, QColor(0xfa, 0xdc, 0x78));
    QPainterPath frame;
    frame.addRoundedRect(QRectF(4, 8, 56, 48), 6, 6);
    painter.setPen(QPen(QColor(0x35, 0x3b, 0x49), 2));
    painter.setBrush(sky);
    painter.drawPath(frame);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0xf0, 0xa0));
    painter.drawEllipse(QPointF(42, 26), 9, 9);

    // The ridge, then the frame's rounded bottom corners.
    QPainterPath hills;
    hills.moveTo(4, 48);
    for (const QPointF ridge : {QPointF(22, 30), QPointF(34, 42), QPointF(44, 34), QPointF(60, 48), QPointF(60, 50)})
        hills.lineTo(ridge);
    // The bottom edge at 56 is the frame's top 8 plus its height 48; these curves bend the hills
    // in like the frame's corners so they do not overhang them.
    hills.quadTo(60, 56, 54, 56);
    hills.lineTo(10, 56);
    hills.quadTo(4, 56, 4, 50);
    hills.closeSubpath();
    painter.setBrush(QColor(0x50, 0x55, 0x64));
    painter.drawPath(hills);
    return pixmap;
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(ProgramIconPixmap(size));
    return icon;
}
