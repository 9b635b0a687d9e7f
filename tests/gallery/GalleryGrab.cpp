#include "GalleryGrab.h"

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
