#pragma once
// One lock per batch folder, held whenever files of a set move: a recovery, a replacement
// through its last rename, Add to Batch, the run removing a finished item. Programs working
// on one folder take turns; one that waits in vain a few seconds refuses and changes nothing.
// It is the lock of ".halvora-batch-lock", a file the program makes in the folder and leaves.

#include "platform/base/FileFailure.h"

#include <string>

inline constexpr char kBatchFolderLockName[] = ".halvora-batch-lock";

class CBatchFolderLock {
public:
    // Waits a few seconds for the lock of folder ("" or "." the working folder).
    explicit CBatchFolderLock(const std::string& folder);
    ~CBatchFolderLock();
    CBatchFolderLock(const CBatchFolderLock&) = delete;
    CBatchFolderLock& operator=(const CBatchFolderLock&) = delete;

    bool Held() const { return m_fd >= 0; }
    const std::string& Folder() const { return m_folder; }
    // Why it is not held: another program is changing the batch set, or the lock file could
    // not be made (the folder named, as for any file it could not make).
    const FileFailure& Failure() const { return m_failure; }

private:
    std::string m_folder;
    int m_fd = -1;
    FileFailure m_failure;
};

// Why, in words: "another program is changing the batch set" for a lock that stayed taken,
// else as FileProblemText.
std::string BatchFailureReason(const FileFailure& failure);
// text with "<file>: <why>" on a second line, as FileFailureMessage.
std::string BatchFailureMessage(const std::string& text, const FileFailure& failure);
