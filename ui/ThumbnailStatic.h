#pragma once
// A small preview of any file the program can read (see CThumbnailLoader), on a grey field;
// files without a picture of their own, and pictures that cannot be read, show a pattern with
// the words "No Thumbnail". Files are read beside the window (CThumbnailRead): the field stays
// empty until the picture arrives, and a newer file replaces the one still being read.

#include "image/BitmapImage.h"
#include "platform/qt/WinTypes.h"
#include "ui/ThumbnailRead.h"

#include <QString>
#include <QWidget>

class CDC;

class CThumbnailStatic : public QWidget {
    Q_OBJECT

public:
    explicit CThumbnailStatic(QWidget* parent = nullptr);

    // Takes the placeholder's rectangle in parent's coordinates and the child id 123456, and shows.
    bool CreateOver(QWidget* parent, QWidget* placeholder);
    // Empties the field and starts reading the file's thumbnail; Loaded follows once it shows.
    void ShowFile(const QString& path);
    // Empties the picture and its size, and drops a thumbnail still being read.
    void Clear();
    bool IsLoading() const { return m_read.IsBusy(); }
    // The last file shown has a picture or is a file type without one; false when it has no
    // extension or could not be read.
    bool HasShownFile() const;

    void Paint(CDC& dc, const CRect& client);

    CBitmapImage m_image;
    BitmapSize m_loadedSize;
    KitResolution m_loadedResolution;
    bool m_bNoThumbnail = false;
    CThumbnailLoader::Outcome m_outcome = CThumbnailLoader::THUMB_NOTHING;

signals:
    void Loaded();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Show(ThumbnailResult& result);

    CThumbnailRead m_read;
};
