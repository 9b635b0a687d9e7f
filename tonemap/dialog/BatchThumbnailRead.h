#pragma once
// Reads the batch list's item thumbnails beside the window (CReadBeside): the panel lists its
// items at once and their pictures follow. A newer list drops the read of the one before it.

#include "image/BitmapImage.h"
#include "platform/qt/ReadBeside.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// One picture per item, index for index; empty where the item could not be read.
using BatchThumbnails = std::vector<std::unique_ptr<CBitmapImage>>;

class CBatchThumbnailRead {
public:
    // done runs on this thread with the paths' thumbnails, unless Start or Cancel comes first.
    void Start(const QStringList& itemPaths, std::function<void(BatchThumbnails&)> done);
    void Cancel() { m_read.Cancel(); }
    bool IsBusy() const { return m_read.IsBusy(); }

private:
    CReadBeside m_read;
};
