/*
 * Turns a name's stat record, read without following a link, into a FileIdentity and refuses
 * anything but a regular file; FileIdentityOf is FileIdentityAt relative to the current folder.
 */
#include "platform/base/FileIdentity.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
bool FromStat(const struct stat& st, FileIdentity& identity)
{
    // A link, folder or device reads as missing, so callers see ENOENT for anything not a regular
    // file.
    if (!S_ISREG(st.st_mode)) {
        errno = ENOENT;
        return false;
    }
    identity.device = std::uint64_t(st.st_dev);
    identity.inode = std::uint64_t(st.st_ino);
    identity.size = std::uint64_t(st.st_size);
    identity.modifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}
}  // namespace

bool FileIdentityAt(int folderFd, const std::string& name, FileIdentity& identity)
{
    struct stat st {};
    return ::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && FromStat(st, identity);
}

bool FileIdentityOf(const std::string& path, FileIdentity& identity)
{
    return FileIdentityAt(AT_FDCWD, path, identity);
}
