/*
 * Takes a non-blocking exclusive flock on a lock file opened under a folder descriptor. TryTake
 * opens the file, checks that it is regular and calls Lock. Lock turns the flock result into a
 * state: for kHeld, kAlone and kBusy it keeps the descriptor open, so TryAgain can retry a busy
 * lock, and on any refusal it closes it. The lock lasts as long as the descriptor: Release, the
 * destructor and move assignment close it.
 */
#include "platform/base/FileLock.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// When nonzero, every lock attempt fails with this errno instead of calling flock; it is atomic so
// it can be set and read on different threads.
std::atomic<int> g_forcedLockError{0};

int LockOnce(int fd)
{
    if (const int forced = g_forcedLockError.load()) {
        errno = forced;
        return -1;
    }
    int result = 0;
    do  // a signal is no other program's lock
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result;
}

// Opens for writing where the user may, else for reading; a link is refused (ELOOP).
int OpenLockFile(int folderFd, const std::string& name, bool create)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO; the file type is checked once it is open.
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0);
    int fd = ::openat(folderFd, name.c_str(), O_RDWR | flags, 0644);
    // Writing is denied by permission or a read-only file system. A read-only open still takes the
    // flock, but it never creates the file.
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        const int writeError = errno;
        fd = ::openat(folderFd, name.c_str(), O_RDONLY | (flags & ~O_CREAT));
        if (fd < 0 && errno == ENOENT)
            errno = writeError;  // it could not be made: the folder's fault
    }
    return fd;
}
}  // namespace

bool IsLockBusy(const FileFailure& failure)
{
    return failure.problem == FileProblem::kOther && failure.error == EWOULDBLOCK;
}

void SetFileLockErrorForTests(int error)
{
    g_forcedLockError = error;
}

CFileLock::~CFileLock()
{
    Release();
}

CFileLock::CFileLock(CFileLock&& other) noexcept
    : m_fd(other.m_fd), m_state(other.m_state), m_failure(std::move(other.m_failure))
{
    // The moved-from lock no longer owns the descriptor, so its destructor closes nothing.
    other.m_fd = -1;
    other.m_state = State::kNone;
}

CFileLock& CFileLock::operator=(CFileLock&& other) noexcept
{
    if (this != &other) {
        Release();
        m_fd = other.m_fd;
        m_state = other.m_state;
        m_failure = std::move(other.m_failure);
        other.m_fd = -1;
        other.m_state = State::kNone;
    }
    return *this;
}

void CFileLock::Release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_state = State::kNone;
}

CFileLock::State CFileLock::TryTake(int folderFd, const std::string& name, const std::string& shownPath, bool create)
{
    Release();
    m_failure = {FileProblem::kNone, shownPath, 0};
    m_fd = OpenLockFile(folderFd, name, create);
    if (m_fd < 0) {
        const int error = errno;
        struct stat st {};
        // The stat does not follow a link, so a link is reported as kLink rather than as the ELOOP
        // text.
        const bool exists = ::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        FileProblem problem = FileProblemFromErrno(error, create && !exists);
        if (exists && S_ISLNK(st.st_mode))
            problem = FileProblem::kLink;
        else if (exists && !S_ISREG(st.st_mode))
            problem = FileProblem::kNotRegular;
        m_failure = {problem, shownPath, error};
        return m_state = State::kNone;
    }
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Release();
        m_failure = {FileProblem::kNotRegular, shownPath, 0};
        return m_state;
    }
    return Lock();
}

CFileLock::State CFileLock::TryAgain()
{
    return m_fd >= 0 && m_state == State::kBusy ? Lock() : m_state;
}

CFileLock::State CFileLock::Lock()
{
    if (LockOnce(m_fd) == 0)
        return m_state = State::kHeld;
    const int error = errno;
    if (error == EWOULDBLOCK) {
        m_failure.problem = FileProblem::kOther;
        m_failure.error = EWOULDBLOCK;
        return m_state = State::kBusy;
    }
    // The file system keeps no locks: the descriptor stays open and the caller works alone.
    if (error == ENOLCK || error == EOPNOTSUPP)
        return m_state = State::kAlone;
    // For any other error the descriptor is closed and the path is kept for the message.
    const std::string path = m_failure.path;
    Release();
    m_failure = {FileProblem::kOther, path, error};
    return m_state;
}
