/*
 * Keeps a mutex-guarded map from granted names to descriptors. Once the map holds any entry,
 * OpenablePath turns a granted name into its descriptor's /proc/self/fd path and any other name
 * into an empty string.
 */
#include "platform/base/GrantedFile.h"

#include <map>
#include <mutex>

namespace {
std::mutex g_lock;
std::map<std::string, int>& Granted()
{
    static std::map<std::string, int> granted;
    return granted;
}
}  // namespace

void GrantFile(const std::string& name, int fd)
{
    const std::lock_guard<std::mutex> hold(g_lock);
    // A second grant of the same name replaces the first.
    Granted()[name] = fd;
}

bool OpensGrantedFilesOnly()
{
    const std::lock_guard<std::mutex> hold(g_lock);
    return !Granted().empty();
}

std::string OpenablePath(const std::string& name)
{
    const std::lock_guard<std::mutex> hold(g_lock);
    if (Granted().empty())
        return name;
    const auto found = Granted().find(name);
    // Opening the descriptor's own entry gives a fresh position on the very same file.
    return found == Granted().end() ? std::string() : "/proc/self/fd/" + std::to_string(found->second);
}
