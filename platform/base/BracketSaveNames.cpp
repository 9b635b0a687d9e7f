#include "platform/base/BracketSaveNames.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
fs::path Absolute(const fs::path& path)
{
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(path, error);
    return error ? fs::absolute(path, error).lexically_normal() : canonical;
}

bool NameIsTaken(const fs::path& picture, const fs::path& folder, const std::string& stem)
{
    return picture.stem() == stem && picture.parent_path() == folder;
}

// A source is known by its own name in its folder and, when it is a link, by its target's:
// saving under either would replace the photograph.
bool StemIsTaken(const fs::path& folder, const std::string& stem, const std::vector<std::string>& sources)
{
    return std::any_of(sources.begin(), sources.end(), [&](const std::string& source) {
        const fs::path path(source);
        const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
        return NameIsTaken(Absolute(parent) / path.filename(), folder, stem) ||
               NameIsTaken(Absolute(path), folder, stem);
    });
}
}  // namespace

std::string StemClearOfSources(const std::string& folder, const std::string& stem,
                               const std::vector<std::string>& sources)
{
    const fs::path where = Absolute(folder.empty() ? fs::path(".") : fs::path(folder));
    if (stem.empty() || !StemIsTaken(where, stem, sources))
        return stem;
    // "_hdr" says what the file holds and keeps it beside its source in a sorted list.
    for (int n = 1;; ++n) {
        const std::string candidate = stem + "_hdr" + (n == 1 ? std::string() : std::to_string(n));
        if (!StemIsTaken(where, candidate, sources))
            return candidate;
    }
}

std::string FileNameClearOfSources(const std::string& folder, const std::string& fileName,
                                   const std::vector<std::string>& sources)
{
    const std::size_t dot = fileName.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string stem = hasExtension ? fileName.substr(0, dot) : fileName;
    return StemClearOfSources(folder, stem, sources) + (hasExtension ? fileName.substr(dot) : std::string());
}

bool IsSourcePicture(const std::string& path, const std::vector<std::string>& sources)
{
    const fs::path target = Absolute(path);
    return std::any_of(sources.begin(), sources.end(), [&](const std::string& source) {
        std::error_code error;
        return fs::equivalent(path, source, error) || Absolute(source) == target;
    });
}
