#pragma once
// A small preview of any file the program can read (see CThumbnailLoader), on a grey field;
// files without a picture of their own, and pictures that cannot be read, show a pattern with
// the words "No Thumbnail".

#include "image/BitmapImage.h"
#include "platform/qt/WinTypes.h"

#include <QString>
#include <QWidget>

class CDC;

class CThumbnailStatic : public QWidget {
    Q_OBJECT

public:
    explicit CThumbnailStatic(QWidget* parent = nullptr);

    // Takes the placeholder's rectangle in parent's coordinates and the child id 123456, and shows.
    bool CreateOver(QWidget* parent, QWidget* placeholder);
    // Loads and shows the file's thumbnail; false when it has no extension or cannot be read.
    bool ShowFile(const QString& path);
    // Empties the picture and its size.
    void Clear();

    void Paint(CDC& dc, const CRect& client);

    CBitmapImage m_image;
    BitmapSize m_loadedSize;
    KitResolution m_loadedResolution;
    bool m_bNoThumbnail = false;

protected:
    void paintEvent(QPaintEvent* event) override;
};
