/*
 * Starts a thumbnail read through m_read and picks one of three paths from shared caches, checked
 * on the calling thread. A file already listed as failed gets the failure pattern, a file with a
 * kept decoded picture is fitted from that picture, and any other file is loaded from disk. The
 * finishing step records new failures, keeps fresh pictures under the stamp taken before the read,
 * and then hands the result to done.
 */
#include "ui/ThumbnailRead.h"

#include "image/DecodedThumbnails.h"
#include "image/FailedThumbnails.h"
#include "image/ThumbnailStamp.h"

#include <QFile>

#include <string>

namespace {
// A function-local static holds the hook; it stays empty until a test sets it.
std::function<void(const std::string&)>& ReadHook()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}
}  // namespace

void SetThumbnailReadHookForTests(std::function<void(const std::string& file)> hook)
{
    ReadHook() = std::move(hook);
}

void CThumbnailRead::Start(const QString& path, int clientWidth, int clientHeight,
                           std::function<void(ThumbnailResult&)> done)
{
    const std::string file = QFile::encodeName(path).toStdString();
    const bool failedBefore = CFailedThumbnails::Shared().Contains(file);
    // The cache is not searched for a file that has already failed, so that file always takes the
    // failure path.
    const std::shared_ptr<const DecodedThumbnail> kept =
        failedBefore ? nullptr : CDecodedThumbnails::Shared().Find(file);
    // Stamped before the read: a file that changes while it is read is not kept as it was.
    ThumbnailStamp stamp;
    const bool stamped = ThumbnailStamp::Of(file, stamp);
    m_read.Start<ThumbnailResult>(
        [file, clientWidth, clientHeight, failedBefore, kept, stamped, hook = ReadHook()](ThumbnailResult& result) {
            if (hook)
                hook(file);
            CThumbnailLoader loader;
            if (failedBefore) {
                result.outcome = loader.LoadFailed(clientWidth, clientHeight, result.image);
            } else if (kept) {
                result.outcome = loader.LoadDecoded(*kept, clientWidth, clientHeight, result.image);
            } else {
                // Without a stamp nothing is decoded for keeping, so result.decoded stays null and
                // the finishing step keeps nothing.
                if (stamped) {
                    result.decoded = std::make_shared<DecodedThumbnail>();
                    loader.KeepDecoded(result.decoded.get());
                }
                result.outcome = loader.Load(file, clientWidth, clientHeight, result.image);
                result.readerLost = loader.LostItsReader();
            }
            // Size and resolution are taken on every path, including the failed and kept ones.
            result.loadedSize = loader.GetLoadedSize();
            result.loadedResolution = loader.GetLoadedResolution();
        },
        [file, failedBefore, stamp, done = std::move(done)](ThumbnailResult& result) {
            // A reader killed from outside (the memory killer, say) says nothing about the file.
            if (result.outcome == CThumbnailLoader::THUMB_FAILED && !failedBefore && !result.readerLost)
                CFailedThumbnails::Shared().Add(file);
            // Only a full picture is kept; anything decoded by a read that ended another way is
            // dropped here.
            if (result.decoded && result.outcome == CThumbnailLoader::THUMB_PICTURE)
                CDecodedThumbnails::Shared().Keep(file, stamp, std::move(result.decoded));
            done(result);
        });
}
