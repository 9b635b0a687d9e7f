#pragma once
// One way for every gallery page to write a widget as a PNG.

class QString;
class QWidget;

// Grabs widget into path (a PNG); says so on stderr and returns false when the file can't be
// written, there is no widget, or a pixel of the page is not opaque (the file is still written).
bool SaveWidgetPicture(QWidget* widget, const QString& path);
// Lets pending paints run first, then writes widget as folder/name.png.
bool SavePagePicture(QWidget* widget, const QString& folder, const char* name);
