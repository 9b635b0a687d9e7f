#pragma once
// One lock per batch folder, held whenever files of a set move: a recovery, a replacement
// through its last rename, Add to Batch, the run removing a finished item, the panel's Remove.
// Programs working on one folder take turns; one that waits in vain refuses and changes
// nothing. It is the lock (FileLock.h) of ".halvora-batch-lock", a file the program makes in
// the folder and leaves. On a file system that keeps no locks the holder goes ahead alone.
// The folder is opened once, and its holder works through that descriptor only: a link
// switched at the folder's path meanwhile takes no step of the change elsewhere.
// Changes go through CBatchFolderChange (BatchFolderChange.h), which also recovers first.

#include "platform/base/FileFailure.h"
#include "platform/base/FileLock.h"

#include <string>

inline constexpr char kBatchFolderLockName[] = ".halvora-batch-lock";

// How long to wait for the lock: a few seconds, or a single try (the window's thread never waits).
enum class BatchFolderWait { kAwhile, kTryOnce };

class CBatchFolderLock {
public:
    // Takes the lock of folder ("" or "." the working folder).
    explicit CBatchFolderLock(const std::string& folder, BatchFolderWait wait = BatchFolderWait::kAwhile);
    ~CBatchFolderLock();
    CBatchFolderLock(const CBatchFolderLock&) = delete;
    CBatchFolderLock& operator=(const CBatchFolderLock&) = delete;

    // Held, or the file system keeps no locks: the holder may change the folder's sets.
    bool Held() const { return m_lock.MayAct(); }
    const std::string& Folder() const { return m_folder; }
    // The folder the lock is in, open while the lock is held (-1 otherwise).
    int FolderFd() const { return m_folderFd; }
    // Why it is not held, naming the lock file: another program is changing the batch set, or
    // the lock file could not be opened or locked (its reason).
    const FileFailure& Failure() const { return m_failure; }

private:
    std::string m_folder;
    int m_folderFd = -1;
    CFileLock m_lock;
    FileFailure m_failure;
};

// Why, in words: "another program is changing the batch set" for a lock that stayed taken,
// else as FileProblemText.
std::string BatchFailureReason(const FileFailure& failure);
// "<file>: <why>", as BatchFailureReason words it.
std::string DescribeBatchFailure(const FileFailure& failure);
// text with "<file>: <why>" on a second line, as FileFailureMessage.
std::string BatchFailureMessage(const std::string& text, const FileFailure& failure);
