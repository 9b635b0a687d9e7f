#pragma once
// Reads a file's thumbnail (CThumbnailLoader) beside the window, the newest request winning
// (CReadBeside). A file whose thumbnail failed once is not read again (CFailedThumbnails): it
// gets the "No Thumbnail" pattern at once, and a new failure is remembered. A file decoded
// lately (CDecodedThumbnails) is fitted from the picture kept then, without reading it.

#include "image/BitmapImage.h"
#include "image/ThumbnailLoader.h"
#include "platform/qt/ReadBeside.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>

struct ThumbnailResult {
    CBitmapImage image;
    BitmapSize loadedSize;
    KitResolution loadedResolution;
    CThumbnailLoader::Outcome outcome = CThumbnailLoader::THUMB_FAILED;
    std::shared_ptr<DecodedThumbnail> decoded;  // what a fresh read fitted from, to keep
    bool readerLost = false;                    // failed for want of a reader, not for the file
};

// Tests hold a read here: hook runs on the worker with the file's name before it is read.
void SetThumbnailReadHookForTests(std::function<void(const std::string& file)> hook);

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
