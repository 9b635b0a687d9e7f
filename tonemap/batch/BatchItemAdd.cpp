#include "tonemap/batch/BatchItemAdd.h"

#include "tonemap/batch/BatchFolder.h"
#include "tonemap/batch/BatchFolderChange.h"

namespace {
// Runs a writer, noting its failure (or, when it noted none, the file it was to write).
bool Written(const BatchFileWriter& write, const std::string& path, FileFailure& failure)
{
    ClearFileFailure();
    if (write(path))
        return true;
    failure = LastFileFailureOr(path);
    return false;
}
}  // namespace

bool AddBatchItem(const std::string& setPath, const BatchFileWriter& writeMissingSet, const BatchFileWriter& writeItem,
                  std::string& itemPath, FileFailure& failure, BatchFolderWait wait)
{
    const CBatchFolderChange change(BatchSetPlaceOf(setPath).folder, wait);
    failure = change.Failure();
    if (!change.Taken())
        return false;
    // The set may have gone since its source was read (its last item removed meanwhile): an item
    // is never left without its set.
    const std::string setFile = BatchSetFilePath(setPath);
    if (!NameTaken(setFile) && !writeMissingSet) {
        failure = {FileProblem::kMissing, setFile, ENOENT};
        return false;
    }
    if (writeMissingSet && !NameTaken(setFile) && !Written(writeMissingSet, setFile, failure))
        return false;
    itemPath = NextBatchItemPath(setPath);
    const FileFailure named = failure;
    if (!Written(writeItem, itemPath, failure))
        return false;
    failure = named;
    return true;
}
