#pragma once
// Add to Batch once the folder is taken (BatchFolderChange.h): first what a killed replacement
// left is finished, so the next item's name is picked among the files that stay and an old
// item moved back can never land on the new one; then the set file when it is missing, then
// the item.

#include "platform/base/FileFailure.h"
#include "tonemap/batch/BatchFolderLock.h"

#include <functional>
#include <string>

using BatchFileWriter = std::function<bool(const std::string& path)>;

// Writes the item of the set at setPath through writeItem under the next free name (itemPath),
// and before it the set file through writeMissingSet when there is none (without a writer,
// a missing set file refuses the item). False with the file that blocked and why; nothing is written when another
// program holds the folder or a killed replacement's stage could not be settled for now (the
// stage is named). True with failure naming a stage left unsettled beside the set, if any.
bool AddBatchItem(const std::string& setPath, const BatchFileWriter& writeMissingSet, const BatchFileWriter& writeItem,
                  std::string& itemPath, FileFailure& failure, BatchFolderWait wait = BatchFolderWait::kAwhile);
