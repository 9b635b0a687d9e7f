#pragma once
// Taking the batch folder for a change to its sets: its lock (BatchFolderLock.h), then the
// recovery of every replacement a killed program left (BatchSetReplace.h), and only then the
// change. Every change goes through it: a new set, Add to Batch, the run's removal of an item,
// the panel's Remove and Remove All, and the recovery a listing makes. When the recovery
// cannot run (another program holds a stage, or a stage would not settle for now) the folder
// is not taken, and the change is refused with the file that blocked it, never made beside a
// stage that may yet settle. A stage that never settles by itself is named beside the change.

#include "platform/base/FileFailure.h"
#include "platform/base/WorkingEntry.h"
#include "tonemap/batch/BatchFolderLock.h"

#include <string>

class CBatchFolderChange {
public:
    explicit CBatchFolderChange(const std::string& folder, BatchFolderWait wait = BatchFolderWait::kAwhile,
                                const FileStepHook& recoveryHook = {});
    CBatchFolderChange(const CBatchFolderChange&) = delete;
    CBatchFolderChange& operator=(const CBatchFolderChange&) = delete;

    // The lock held and the folder recovered: the caller may change its sets.
    bool Taken() const { return m_taken; }
    const std::string& Folder() const { return m_lock.Folder(); }
    // The folder, open: every step of the change goes through it.
    int FolderFd() const { return m_lock.FolderFd(); }
    // Why it was not taken, naming the file that blocked it; when taken, a stage left unsettled
    // beside it (else nothing).
    const FileFailure& Failure() const { return m_failure; }

private:
    CBatchFolderLock m_lock;
    bool m_taken = false;
    FileFailure m_failure;
};
