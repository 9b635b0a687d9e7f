#include "GalleryGrab.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdio>

namespace {
// The program paints every pixel of a page opaque; a see-through one is a drawing fault (a
// picture whose alpha byte was never set) that the screen hides and a saved page shows.
qsizetype TransparentPixels(const QImage& page)
{
    const QImage argb = page.convertToFormat(QImage::Format_ARGB32);
    qsizetype count = 0;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            count += qAlpha(row[x]) < 255;
    }
    return count;
}
}  // namespace

bool SaveWidgetPicture(QWidget* widget, const QString& path)
{
    if (!widget) {
        std::fprintf(stderr, "cannot write %s: no window\n", qPrintable(path));
        return false;
    }
    const QImage page = widget->grab().toImage();
    if (!page.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    if (const qsizetype transparent = TransparentPixels(page); transparent > 0) {
        std::fprintf(stderr, "%s: %lld transparent pixels\n", qPrintable(path), static_cast<long long>(transparent));
        return false;
    }
    return true;
}

bool SavePagePicture(QWidget* widget, const QString& folder, const char* name)
{
    QApplication::processEvents();
    return SaveWidgetPicture(widget, folder + u'/' + QString::fromUtf8(name) + QStringLiteral(".png"));
}
