#pragma once
// Reads a file's thumbnail (CThumbnailLoader) beside the window, the newest request winning
// (CReadBeside). A file whose thumbnail failed once is not read again (CFailedThumbnails): it
// gets the "No Thumbnail" pattern at once, and a new failure is remembered.

#include "image/BitmapImage.h"
#include "image/ThumbnailLoader.h"
#include "platform/qt/ReadBeside.h"

#include <QString>

#include <functional>

struct ThumbnailResult {
    CBitmapImage image;
    BitmapSize loadedSize;
    KitResolution loadedResolution;
    CThumbnailLoader::Outcome outcome = CThumbnailLoader::THUMB_FAILED;
};

class CThumbnailRead {
public:
    // done runs on this thread with the thumbnail of path fitted into clientWidth x
    // clientHeight, unless Start or Cancel is called again first.
    void Start(const QString& path, int clientWidth, int clientHeight, std::function<void(ThumbnailResult&)> done);
    void Cancel() { m_read.Cancel(); }
    bool IsBusy() const { return m_read.IsBusy(); }

private:
    CReadBeside m_read;
};
