#pragma once
// The program's private temporary folder: created on first use inside the system's
// temporary folder, readable only by the user (0700), removed when the process exits.
// Temporary files ("temp.jpg", "thumbnail.tmp") keep their names inside it, out of reach of
// other users' links and guesses.

#include <string>

// The folder's path with a trailing '/'; the home folder when no private folder can be made.
std::string GetTempFolder();
