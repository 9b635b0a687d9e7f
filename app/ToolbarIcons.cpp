#include "app/ToolbarIcons.h"

#include "res/Resource.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
constexpr int kSize = 24;

void DrawFolder(QPainter& p)
{
    p.setBrush(QColor(230, 190, 90));
    p.drawRect(3, 7, 18, 13);
    p.drawRect(3, 5, 8, 3);
}

void DrawDisk(QPainter& p)
{
    p.setBrush(QColor(70, 110, 180));
    p.drawRect(3, 3, 18, 18);
    p.setBrush(QColor(235, 235, 240));
    p.drawRect(7, 3, 10, 7);
    p.drawRect(6, 14, 12, 7);
}

void DrawSun(QPainter& p)
{
    QLinearGradient sky(0, 0, kSize, 0);
    sky.setColorAt(0, QColor(30, 30, 60));
    sky.setColorAt(1, QColor(250, 220, 120));
    p.setBrush(sky);
    p.drawRect(2, 4, 20, 16);
    p.setBrush(QColor(255, 240, 160));
    p.drawEllipse(QPoint(15, 11), 4, 4);
}

void DrawStar(QPainter& p)
{
    p.setBrush(QColor(250, 200, 60));
    QPainterPath star;
    star.moveTo(12, 2);
    star.lineTo(15, 9);
    star.lineTo(22, 9);
    star.lineTo(16, 14);
    star.lineTo(18, 21);
    star.lineTo(12, 17);
    star.lineTo(6, 21);
    star.lineTo(8, 14);
    star.lineTo(2, 9);
    star.lineTo(9, 9);
    star.closeSubpath();
    p.drawPath(star);
}

void DrawClipboard(QPainter& p)
{
    p.setBrush(QColor(170, 130, 80));
    p.drawRect(4, 4, 16, 18);
    p.setBrush(QColor(245, 245, 245));
    p.drawRect(7, 8, 10, 11);
    p.setBrush(QColor(120, 120, 120));
    p.drawRect(9, 2, 6, 4);
}

void DrawQuestion(QPainter& p)
{
    p.setBrush(QColor(86, 152, 223));
    p.drawEllipse(2, 2, 20, 20);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(15);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(2, 2, 20, 20), Qt::AlignCenter, QStringLiteral("?"));
}

void DrawResize(QPainter& p)
{
    p.setBrush(QColor(200, 205, 215));
    p.drawRect(3, 9, 12, 12);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.drawLine(10, 14, 20, 4);
    p.drawLine(14, 4, 20, 4);
    p.drawLine(20, 4, 20, 10);
}

void DrawSharpen(QPainter& p)
{
    p.setBrush(QColor(200, 205, 215));
    p.drawPolygon(QPolygon({QPoint(12, 2), QPoint(21, 21), QPoint(3, 21)}));
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.drawLine(12, 7, 12, 17);
}

void DrawBatch(QPainter& p)
{
    for (int i = 2; i >= 0; --i) {
        p.setBrush(QColor(120 + 40 * i, 140 + 30 * i, 180));
        p.drawRect(3 + 3 * i, 3 + 3 * i, 12, 12);
    }
}

void DrawPlain(QPainter& p)
{
    p.setBrush(QColor(132, 137, 150));
    p.drawRect(4, 4, 16, 16);
}
}  // namespace

QIcon ToolbarIcon(int commandId)
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 30, 35), 1));
    switch (commandId) {
    case ID_FILE_OPEN: DrawFolder(p); break;
    case ID_FILE_SAVE: DrawDisk(p); break;
    case ID_TONEMAP_HDR: DrawSun(p); break;
    case ID_CREATE_NEW_HDRI: DrawStar(p); break;
    case ID_EDIT_PASTE: DrawClipboard(p); break;
    case ID_APP_ABOUT: DrawQuestion(p); break;
    case ID_RESIZE_HDR: DrawResize(p); break;
    case ID_SHARPEN_HDR: DrawSharpen(p); break;
    case ID_VIEW_BATCH: DrawBatch(p); break;
    default: DrawPlain(p); break;
    }
    p.end();
    return QIcon(pixmap);
}
