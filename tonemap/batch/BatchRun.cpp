#include "tonemap/batch/BatchRun.h"

#include "tonemap/batch/BatchFolderChange.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The output is there and holds something: only then may its item go.
bool OutputWasWritten(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// Deletes the item, still the file listed, and once the set's last item went the set's files,
// with the folder taken (a killed replacement settled first, so its stage's items count);
// false with why the item stays.
bool RemoveProcessedItem(const BatchListEntry& item, BatchFolderWait wait, std::string& why)
{
    const CBatchFolderChange change(BatchSetPlaceOf(item.path).folder, wait);
    FileFailure failure = change.Failure();
    if (!change.Taken() || !RemoveListedBatchItem(change.FolderFd(), item, failure)) {
        why = DescribeBatchFailure(failure);
        return false;
    }
    return true;
}

// Runs one item's steps; false with the reason, or with cancelled set when Cancel came first.
bool ProcessItem(const BatchListEntry& item, BatchItemOutcome& outcome, IBatchRunHost& host, bool& cancelled)
{
    if (!host.LoadItem(item.path, outcome.reason))
        return false;
    if ((cancelled = host.Cancelled()))
        return false;
    if (!host.RenderFinal(outcome.reason)) {
        cancelled = host.Cancelled();
        return false;
    }
    if ((cancelled = host.Cancelled()))
        return false;
    return host.SaveResult(outcome.outputPath, outcome.reason);
}
}  // namespace

BatchRunResult RunBatch(const std::vector<BatchListEntry>& items, const BatchRunOptions& options, IBatchRunHost& host)
{
    BatchRunResult result;
    const int count = int(items.size());
    for (int i = 0; i < count && !result.cancelled; ++i) {
        if ((result.cancelled = host.Cancelled()))
            break;
        host.ItemStarting(i, count);
        BatchItemOutcome outcome;
        outcome.position = i + 1;
        outcome.itemPath = items[std::size_t(i)].path;
        outcome.outputPath = BatchOutputPath(outcome.itemPath, outcome.position, options.extension);
        bool cancelled = false;
        outcome.ok = ProcessItem(items[std::size_t(i)], outcome, host, cancelled);
        if (cancelled) {
            result.cancelled = true;
            break;
        }
        if (outcome.ok) {
            ++result.done;
            if (options.autoRemove && OutputWasWritten(outcome.outputPath) &&
                !RemoveProcessedItem(items[std::size_t(i)], options.removeWait, outcome.keptReason)) {
                ++result.kept;
                result.keptReasons.push_back(outcome.keptReason);
            }
            // A saved item counts; Cancel pressed meanwhile stops before the next one.
            result.cancelled = host.Cancelled();
        } else {
            ++result.failed;
        }
        host.ItemFinished(outcome);
    }
    return result;
}

std::vector<std::string> ExistingBatchOutputs(const std::vector<BatchListEntry>& items, const std::string& extension)
{
    std::vector<std::string> existing;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string output = BatchOutputPath(items[i].path, int(i) + 1, extension);
        struct stat st {};
        if (::lstat(output.c_str(), &st) == 0)
            existing.push_back(output);
    }
    return existing;
}
