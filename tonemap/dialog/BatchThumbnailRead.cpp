/*
 * Reads the batch items' thumbnails off the window's thread. The paths are copied into std::string
 * so the read owns its own list. Each item gets a bitmap slot in order before it is read, so a
 * failed read still holds its place. The loop stops once the read's cancel is set, so a cancelled
 * read may hold fewer thumbnails than paths.
 */
#include "tonemap/dialog/BatchThumbnailRead.h"

#include "platform/base/ReadCancel.h"
#include "tonemap/batch/BatchItemFile.h"


#include <string>

void CBatchThumbnailRead::Start(const QStringList& itemPaths, std::function<void(BatchThumbnails&)> done)
{
    std::vector<std::string> files;
    files.reserve(std::size_t(itemPaths.size()));
    for (const QString& path : itemPaths)
        files.push_back(path.toStdString());
    m_read.Start<BatchThumbnails>(
        [files = std::move(files)](BatchThumbnails& thumbnails) {
            const std::shared_ptr<CReadCancel> cancel = CurrentReadCancel();
            for (std::size_t i = 0; i < files.size() && !(cancel && cancel->Cancelled()); ++i) {
                thumbnails.push_back(std::make_unique<CBitmapImage>());
                ReadBatchItemThumbnail(files[i], *thumbnails.back());
            }
        },
        [done = std::move(done)](BatchThumbnails& thumbnails) { done(thumbnails); });
}
