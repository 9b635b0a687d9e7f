#include "platform/base/SafeFileWriter.h"

#include "platform/base/FileFailure.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A save's temporary lives alone in a working entry of this kind, under this name.
constexpr char kSaveKind[] = "save";
constexpr char kTemporaryName[] = "data";
constexpr int kMaxLinkHops = 32;

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a save to path really replaces: symbolic links followed to their end (which may
// not exist yet). Empty when the chain is too long or unreadable.
std::string ResolveLinks(std::string path)
{
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
        if (length <= 0)
            return {};
        const std::string link(buffer, std::size_t(length));
        path = link[0] == '/' ? link : FolderOf(path) + "/" + link;
    }
    return {};
}

// Permissions the target would get from a plain create, or the ones it already has.
mode_t TargetMode(const std::string& target)
{
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0)
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The file a save replaces under the given rule; empty (the refusal noted) when the save must be refused.
std::string SaveTarget(const std::string& path, LinkRule links)
{
    const std::string target = links == LinkRule::kFollow ? ResolveLinks(path) : path;
    if (target.empty()) {
        NoteFileFailure(FileProblem::kLink, path);
        return {};
    }
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        NoteFileFailure(S_ISLNK(st.st_mode) ? FileProblem::kLink : FileProblem::kNotRegular, path);
        return {};
    }
    if (IsWriteProtected(target)) {
        NoteFileFailure(FileProblem::kReadOnly, path);
        return {};
    }
    return target;
}

}  // namespace

bool IsWriteProtected(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

CSafeFileWriter::~CSafeFileWriter()
{
    Abandon();
}

bool CSafeFileWriter::Open(const std::string& path, LinkRule links)
{
    Abandon();
    ClearFileFailure();
    if (path.empty()) {
        NoteFileFailure(FileProblem::kMissing, path);
        return false;
    }
    const std::string target = SaveTarget(path, links);
    if (target.empty())
        return false;
    const std::string folder = FolderOf(target);
    RemoveAbandonedSaves(folder);
    // The entry's lock tells another save's clean-up that this temporary is still being written.
    if (!m_entry.Create(folder, kSaveKind, RecordLines{WorkingFileLine(kTemporaryName)})) {
        NoteFileErrno(errno, path, true);
        return false;
    }
    const int fd = ::openat(m_entry.Fd(), kTemporaryName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    m_file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!m_file) {
        NoteFileErrno(errno, path, true);
        if (fd >= 0)
            ::close(fd);
        m_entry.Remove();
        return false;
    }
    m_path = path;
    m_target = target;
    m_links = links;
    return true;
}

bool CSafeFileWriter::Write(const void* data, std::size_t size)
{
    if (!m_file)
        return false;
    if (size == 0 || std::fwrite(data, 1, size, m_file) == size)
        return true;
    NoteFileErrno(errno, m_path, false);
    return false;
}

bool CSafeFileWriter::Seek(std::uint64_t offset)
{
    if (!m_file)
        return false;
    errno = offset > std::uint64_t(std::numeric_limits<off_t>::max()) ? EFBIG : 0;
    // Seeking writes out what is buffered, so a full disk can show here first.
    return Noted(errno == 0 && ::fseeko(m_file, off_t(offset), SEEK_SET) == 0);
}

bool CSafeFileWriter::Flush()
{
    if (!m_file)
        return false;
    errno = 0;
    return Noted(std::fflush(m_file) == 0);
}

bool CSafeFileWriter::Noted(bool ok) const
{
    if (!ok)
        NoteFileErrno(errno != 0 ? errno : EIO, m_path, false);
    return ok;
}

bool CSafeFileWriter::Commit()
{
    if (!m_file)
        return false;
    const int fd = ::fileno(m_file);
    errno = 0;
    bool ok = Noted(std::fflush(m_file) == 0 && !std::ferror(m_file));
    ok = ok && Noted(::fchmod(fd, TargetMode(m_target)) == 0);
    // On disk before the rename, so a crash leaves the old file or the whole new one.
    ok = ok && Noted(::fsync(fd) == 0);
    ok = Noted(std::fclose(m_file) == 0) && ok;
    m_file = nullptr;
    // Something may have been put in the way while we wrote.
    ok = ok && !SaveTarget(m_target, m_links).empty();
    if (ok)
        ok = Noted(::renameat(m_entry.Fd(), kTemporaryName, AT_FDCWD, m_target.c_str()) == 0);
    // The rename itself reaches the disk only with its folder.
    ok = ok && Noted(SyncFolder(FolderOf(m_target)));
    m_entry.Remove();
    return ok;
}

void CSafeFileWriter::Abandon()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_entry.Remove();
}

void RemoveAbandonedSaves(const std::string& folder)
{
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return;
    RemoveAbandonedSavesAt(folderFd, folder);
    ::close(folderFd);
}

void RemoveAbandonedSavesAt(int folderFd, const std::string& folder)
{
    // A save's entry holds its one temporary and nothing else; a save on a file system without
    // locks leaves other saves' entries alone, as they may still be writing.
    const auto isSave = [](const RecordLines& lines) {
        return lines == RecordLines{WorkingFileLine(kTemporaryName)};
    };
    for (CWorkingEntry& entry : AbandonedWorkingEntriesAt(folderFd, folder, kSaveKind, isSave, false).entries)
        entry.Remove();
}

bool SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = SyncFolderAt(fd);
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

bool SyncFolderAt(int folderFd)
{
    // Some file systems cannot sync a folder at all; their renames are as safe as they get.
    const bool synced = ::fsync(folderFd) == 0 || errno == EINVAL || errno == EROFS;
    if (synced)
        errno = 0;
    return synced;
}

bool WriteFileSafely(const std::string& path, const void* data, std::size_t size, LinkRule links)
{
    CSafeFileWriter writer;
    return writer.Open(path, links) && writer.Write(data, size) && writer.Commit();
}
