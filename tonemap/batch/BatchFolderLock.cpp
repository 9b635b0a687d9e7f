/*
 * Opens the batch folder and takes a lock file in it through CFileLock, retrying every 20 ms for
 * up to three seconds while the lock is busy and the caller agreed to wait. On failure it keeps
 * the reason, releases the lock and closes the folder, leaving FolderFd at -1. The free functions
 * turn a FileFailure into text, using a fixed message when the lock is held by another program.
 */
#include "tonemap/batch/BatchFolderLock.h"

#include "tonemap/batch/BatchFolder.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {
constexpr auto kLockWait = std::chrono::seconds(3);
constexpr auto kLockRetry = std::chrono::milliseconds(20);
constexpr char kBusyText[] = "another program is changing the batch set";

// The folder as messages name it: the working folder as ".", no trailing separator.
std::string FolderNamed(const std::string& folder)
{
    if (folder.empty())
        return ".";
    // Trailing slashes go: "sets/" gives "sets", and "///" gives "/".
    const std::size_t end = folder.find_last_not_of('/');
    return end == std::string::npos ? "/" : folder.substr(0, end + 1);
}
}  // namespace

CBatchFolderLock::CBatchFolderLock(const std::string& folder, BatchFolderWait wait) : m_folder(FolderNamed(folder))
{
    m_folderFd = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folderFd < 0) {
        m_failure = {errno == ENOENT ? FileProblem::kFolderMissing : FileProblemFromErrno(errno, false), m_folder,
                     errno};
        return;
    }
    const std::string path = PathInFolder(m_folder, kBatchFolderLockName);
    CFileLock::State state = m_lock.TryTake(m_folderFd, kBatchFolderLockName, path, true);
    // The deadline is fixed before the first retry, so the total wait is bounded at about three
    // seconds plus one retry interval.
    const auto giveUp = std::chrono::steady_clock::now() + kLockWait;
    while (state == CFileLock::State::kBusy && wait == BatchFolderWait::kAwhile &&
           std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(kLockRetry);
        state = m_lock.TryAgain();
    }
    // Whether by timeout, by not waiting or by an error, a lock the holder may not act on leaves
    // nothing open.
    if (!m_lock.MayAct()) {
        m_failure = m_lock.Failure();
        m_lock.Release();
        ::close(m_folderFd);
        m_folderFd = -1;
    }
}

CBatchFolderLock::~CBatchFolderLock()
{
    m_lock.Release();
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

std::string BatchFailureReason(const FileFailure& failure)
{
    return IsLockBusy(failure) ? kBusyText : FileProblemText(failure.problem, failure.error);
}

std::string DescribeBatchFailure(const FileFailure& failure)
{
    return failure.path + ": " + BatchFailureReason(failure);
}

std::string BatchFailureMessage(const std::string& text, const FileFailure& failure)
{
    // Failures other than a busy lock use the general file message.
    if (!IsLockBusy(failure))
        return FileFailureMessage(text, failure);
    return text + "\n" + DescribeBatchFailure(failure);
}
