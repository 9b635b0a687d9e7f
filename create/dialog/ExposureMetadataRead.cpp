/*
 * Starts one background read of the EVs that a list of files records, and hands the results to a
 * callback on the calling thread.
 */
#include "create/dialog/ExposureMetadataRead.h"

#include "create/core/ExposureMetadata.h"
#include "platform/base/ReadCancel.h"

#include <memory>
#include <utility>

namespace {
std::function<void()>& ReadHook()
{
    // Kept for the whole process; Start copies the hook into each worker, so changing it does not
    // affect a read already started.
    static std::function<void()> hook;
    return hook;
}
}  // namespace

void SetExposureMetadataReadHookForTests(std::function<void()> hook)
{
    ReadHook() = std::move(hook);
}

void CExposureMetadataRead::Start(std::vector<std::string> paths, std::function<void(RecordedExposures&)> done)
{
    m_read.Start<RecordedExposures>(
        [paths = std::move(paths), hook = ReadHook()](RecordedExposures& exposures) {
            if (hook)
                hook();
            const std::shared_ptr<CReadCancel> cancel = CurrentReadCancel();
            // A cancelled read stops between files, so the list can hold fewer values than there
            // are paths.
            for (std::size_t i = 0; i < paths.size() && !(cancel && cancel->Cancelled()); ++i)
                exposures.push_back(ReadExposureFromMetadata(paths[i]));
        },
        [done = std::move(done)](RecordedExposures& exposures) { done(exposures); });
}
