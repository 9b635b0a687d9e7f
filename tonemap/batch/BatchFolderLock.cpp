#include "tonemap/batch/BatchFolderLock.h"

#include "tonemap/batch/BatchFolder.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
constexpr auto kLockWait = std::chrono::seconds(3);
constexpr auto kLockRetry = std::chrono::milliseconds(20);
constexpr char kBusyText[] = "another program is changing the batch set";
// A lock that stayed taken is noted as this; FileFailure has no word of its own for it.
constexpr int kBusyError = EWOULDBLOCK;

bool IsBusy(const FileFailure& failure)
{
    return failure.problem == FileProblem::kOther && failure.error == kBusyError;
}

// The folder as messages name it: the working folder as ".", no trailing separator.
std::string FolderNamed(const std::string& folder)
{
    if (folder.empty())
        return ".";
    const std::size_t end = folder.find_last_not_of('/');
    return end == std::string::npos ? "/" : folder.substr(0, end + 1);
}

bool TryLock(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}
}  // namespace

CBatchFolderLock::CBatchFolderLock(const std::string& folder) : m_folder(FolderNamed(folder))
{
    const std::string path = PathInFolder(m_folder, kBatchFolderLockName);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        m_failure = {FileProblemFromErrno(errno, true), errno == ELOOP ? path : m_folder, errno};
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        m_failure = {FileProblem::kNotRegular, path, 0};
        return;
    }
    const auto giveUp = std::chrono::steady_clock::now() + kLockWait;
    while (!TryLock(fd)) {
        if (std::chrono::steady_clock::now() >= giveUp) {
            ::close(fd);
            m_failure = {FileProblem::kOther, m_folder, kBusyError};
            return;
        }
        std::this_thread::sleep_for(kLockRetry);
    }
    m_fd = fd;
}

CBatchFolderLock::~CBatchFolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::string BatchFailureReason(const FileFailure& failure)
{
    return IsBusy(failure) ? kBusyText : FileProblemText(failure.problem, failure.error);
}

std::string BatchFailureMessage(const std::string& text, const FileFailure& failure)
{
    if (!IsBusy(failure))
        return FileFailureMessage(text, failure);
    return text + "\n" + failure.path + ": " + kBusyText;
}
