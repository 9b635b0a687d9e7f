#include "GalleryGrab.h"

#include <QApplication>
#include <QString>
#include <QWidget>

#include <cstdio>

bool SaveWidgetPicture(QWidget* widget, const QString& path)
{
    if (widget && widget->grab().save(path))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

bool SavePagePicture(QWidget* widget, const QString& folder, const char* name)
{
    QApplication::processEvents();
    return SaveWidgetPicture(widget, folder + u'/' + QString::fromUtf8(name) + QStringLiteral(".png"));
}
