#pragma once
// An exclusive lock on a small file the program keeps for that purpose (a batch folder's lock,
// a working entry's lock). The file is opened for writing where it can be, since some network
// file systems grant an exclusive lock only on such a file, else for reading; it is never
// reached through a link and must be a regular file. Only "would block" means another program
// holds it. A file system that keeps no locks at all (ENOLCK, EOPNOTSUPP) lets the caller go
// ahead alone: it is then the single program at work there. Every refusal names the lock file.

#include "platform/base/FileFailure.h"

#include <string>

class CFileLock {
public:
    enum class State {
        kNone,    // not asked yet, or refused (Failure says why)
        kHeld,    // this program holds the lock
        kAlone,   // the file system keeps no locks: going ahead as the single program
        kBusy,    // another program holds it
    };

    CFileLock() = default;
    ~CFileLock();
    CFileLock(CFileLock&& other) noexcept;
    CFileLock& operator=(CFileLock&& other) noexcept;
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

    // Opens (creating it when create is set) name inside the folder open as folderFd, and tries
    // the lock once. shownPath is the lock file as messages name it.
    State TryTake(int folderFd, const std::string& name, const std::string& shownPath, bool create);
    // Tries again on the file already open; only after TryTake answered kBusy.
    State TryAgain();
    void Release();

    State GetState() const { return m_state; }
    // Held, or the file system keeps no locks: the caller may act.
    bool MayAct() const { return m_state == State::kHeld || m_state == State::kAlone; }
    // The lock file and why it could not be had (busy: kOther with EWOULDBLOCK).
    const FileFailure& Failure() const { return m_failure; }

private:
    State Lock();

    int m_fd = -1;
    State m_state = State::kNone;
    FileFailure m_failure;
};

// True for a failure that only says another program holds the lock.
bool IsLockBusy(const FileFailure& failure);

// Tests: every lock attempt fails with this errno instead of asking the system (0 asks again).
void SetFileLockErrorForTests(int error);
