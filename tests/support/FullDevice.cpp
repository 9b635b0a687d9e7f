#include "FullDevice.h"

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A save's working folder holds its lock open beside the temporary; the lock is no write, and
// pointing it elsewhere would let another program take the folder as abandoned.
bool IsWorkingFolderLock(const std::string& path)
{
    const std::string suffix = "/lock";
    return path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Folders the writer holds open (its working folder) take no writes; only files fill a disk.
bool IsOpenFolder(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

int RedirectWritesToFullDevice(const std::string& folder)
{
    char real[PATH_MAX];
    if (!::realpath(folder.c_str(), real))
        return 0;
    const std::string inside = std::string(real) + "/";
    DIR* descriptors = ::opendir("/proc/self/fd");
    if (!descriptors)
        return 0;
    int redirected = 0;
    while (const dirent* entry = ::readdir(descriptors)) {
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
        const std::string path(target, length > 0 ? std::size_t(length) : 0);
        if (path.rfind(inside, 0) != 0 || IsWorkingFolderLock(path) || IsOpenFolder(std::atoi(entry->d_name)))
            continue;
        const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (full < 0)
            break;
        if (::dup2(full, std::atoi(entry->d_name)) >= 0)
            ++redirected;
        ::close(full);
    }
    ::closedir(descriptors);
    return redirected;
}
