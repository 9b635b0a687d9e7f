#pragma once
// Folders reached through an open folder's descriptor, never through a link: the program's own
// working folders are found on disk where another hand may have put links in their place.

#include <optional>
#include <string>
#include <vector>

// The folder `name` inside the open folder folderFd, opened for listing; -1 (errno set) when
// it is missing, a link or not a folder.
int OpenFolderAt(int folderFd, const std::string& name);

// The names the open folder folderFd holds, "." and ".." left out; nothing when it can't be
// listed. The descriptor stays the caller's.
std::optional<std::vector<std::string>> NamesInFolder(int folderFd);
