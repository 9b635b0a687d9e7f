#pragma once
// A full disk without mounting one: the files this process holds open in a folder (a save's
// working-folder lock and open folders aside) are pointed at /dev/full, so their next write
// fails with ENOSPC as on a disk with no room left.

#include <string>

// How many open files inside folder were redirected.
int RedirectWritesToFullDevice(const std::string& folder);
