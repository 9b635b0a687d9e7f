/*
 * Creates one private temporary folder per process on the first call, returns it to every later
 * call, and removes it at exit.
 */
#include "platform/base/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdlib.h>
#include <string>

namespace {

std::string g_folder;

void RemoveFolder()
{
    std::error_code ignored;
    if (!g_folder.empty())
        std::filesystem::remove_all(g_folder, ignored);
}

std::string CreateFolder()
{
    std::error_code error;
    // Falls back to /tmp when the system's temporary folder cannot be found.
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error)
        base = "/tmp";
    std::string pattern = (base / "halvora-XXXXXX").string();
    if (::mkdtemp(pattern.data())) {  // mkdtemp creates the folder with mode 0700
        g_folder = pattern;
        // Registered only once the folder exists.
        std::atexit(RemoveFolder);
        return pattern + "/";
    }
    const char* home = std::getenv("HOME");
    // Without a private folder, callers get HOME, or the working folder when HOME is unset or
    // empty, and nothing is removed at exit.
    return std::string(home && *home ? home : ".") + "/";
}

}  // namespace

std::string GetTempFolder()
{
    static std::once_flag once;
    static std::string folder;
    // call_once makes concurrent first calls create a single folder.
    std::call_once(once, [] { folder = CreateFolder(); });
    return folder;
}
