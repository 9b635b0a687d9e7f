#include "ui/ThumbnailRead.h"

#include "image/FailedThumbnails.h"

#include <QFile>

#include <string>

void CThumbnailRead::Start(const QString& path, int clientWidth, int clientHeight,
                           std::function<void(ThumbnailResult&)> done)
{
    const std::string file = QFile::encodeName(path).toStdString();
    const bool failedBefore = CFailedThumbnails::Shared().Contains(file);
    m_read.Start<ThumbnailResult>(
        [file, clientWidth, clientHeight, failedBefore](ThumbnailResult& result) {
            CThumbnailLoader loader;
            result.outcome = failedBefore ? loader.LoadFailed(clientWidth, clientHeight, result.image)
                                          : loader.Load(file, clientWidth, clientHeight, result.image);
            result.loadedSize = loader.GetLoadedSize();
            result.loadedResolution = loader.GetLoadedResolution();
        },
        [file, failedBefore, done = std::move(done)](ThumbnailResult& result) {
            if (result.outcome == CThumbnailLoader::THUMB_FAILED && !failedBefore)
                CFailedThumbnails::Shared().Add(file);
            done(result);
        });
}
