/*
 * Locates the shipped data folder from the executable's own path, falling back to a folder fixed
 * at build time.
 */
#include "platform/base/DataFolder.h"

#include <filesystem>
#include <system_error>

namespace {

// The folder of the running executable; empty when the system does not say.
std::filesystem::path ExecutableFolder()
{
    std::error_code error;
    // On Linux, /proc/self/exe is the kernel's link to the running executable.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : exe.parent_path();
}

}  // namespace

std::string ProgramDataFolderPath()
{
    const std::filesystem::path folder = ExecutableFolder();
    if (!folder.empty()) {
        std::error_code error;
        const std::filesystem::path installed = folder / ".." / "share" / "halvora-hdr";
        if (std::filesystem::is_directory(installed, error)) {
            // canonical resolves the "..", so the returned path names the folder directly.
            const std::filesystem::path canonical = std::filesystem::canonical(installed, error);
            if (!error)
                return canonical.string();
        }
    }
    // The working directory never enters, so a program started anywhere finds the same data.
    return HALVORA_SOURCE_RES_DIR;
}
