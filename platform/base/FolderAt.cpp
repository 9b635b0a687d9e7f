/*
 * Opens folders by name under a folder descriptor, refusing links, and lists a folder without
 * moving the caller's descriptor.
 */
#include "platform/base/FolderAt.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <string_view>

int OpenFolderAt(int folderFd, const std::string& name)
{
    return ::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

std::optional<std::vector<std::string>> NamesInFolder(int folderFd)
{
    // A listing of its own: reading moves a descriptor's position, and closing the listing closes it.
    const int listFd = OpenFolderAt(folderFd, ".");
    // fdopendir takes listFd over, so listFd is closed by hand only when fdopendir failed;
    // otherwise closedir closes it.
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}
