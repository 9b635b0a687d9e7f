/*
 * Finds save names that no source picture already has, comparing absolute, link-resolved paths.
 * Each source is checked under its own name in its resolved folder and also under its resolved
 * target. A taken stem gets "_hdr", then "_hdr2", "_hdr3" and so on until nothing matches. File
 * names are split at their last dot, so only the stem changes.
 */
#include "platform/base/BracketSaveNames.h"

#include <algorithm>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {
fs::path Absolute(const fs::path& path)
{
    // Links are resolved where the path exists; if that fails, a plain absolute, normalized path
    // keeps the comparisons in one form.
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(path, error);
    return error ? fs::absolute(path, error).lexically_normal() : canonical;
}

// In folder, or anywhere when folder is empty.
bool NameIsTaken(const fs::path& picture, const fs::path& folder, const std::string& stem)
{
    return picture.stem() == stem && (folder.empty() || picture.parent_path() == folder);
}

// A source is known by its own name in its folder and, when it is a link, by its target's:
// saving under either would replace the photograph.
bool StemIsTaken(const fs::path& folder, const std::string& stem, const std::vector<std::string>& sources)
{
    return std::any_of(sources.begin(), sources.end(), [&](const std::string& source) {
        const fs::path path(source);
        // A bare name such as "a.jpg" stands in the working folder.
        const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
        return NameIsTaken(Absolute(parent) / path.filename(), folder, stem) ||
               NameIsTaken(Absolute(path), folder, stem);
    });
}

std::string ClearStem(const fs::path& folder, const std::string& stem, const std::vector<std::string>& sources)
{
    if (stem.empty() || !StemIsTaken(folder, stem, sources))
        return stem;
    // "_hdr" says what the file holds and keeps it beside its source in a sorted list.
    for (int n = 1;; ++n) {
        // For a taken stem "IMG_1", n=1 tries "IMG_1_hdr" and n=2 tries "IMG_1_hdr2". The list of
        // sources is finite, so some candidate is always free.
        const std::string candidate = stem + "_hdr" + (n == 1 ? std::string() : std::to_string(n));
        if (!StemIsTaken(folder, candidate, sources))
            return candidate;
    }
}

std::string WithClearStem(const std::string& fileName, const std::function<std::string(const std::string&)>& clear)
{
    const std::size_t dot = fileName.rfind('.');
    // A leading dot does not start an extension: ".hidden" keeps its whole name as the stem, while
    // "a.tar.gz" splits into "a.tar" and ".gz".
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string stem = hasExtension ? fileName.substr(0, dot) : fileName;
    return clear(stem) + (hasExtension ? fileName.substr(dot) : std::string());
}
}  // namespace

std::string StemClearOfSources(const std::string& folder, const std::string& stem,
                               const std::vector<std::string>& sources)
{
    // The folder is made absolute the same way as the sources, so parent paths compare equal.
    return ClearStem(Absolute(folder.empty() ? fs::path(".") : fs::path(folder)), stem, sources);
}

std::string FileNameClearOfSources(const std::string& folder, const std::string& fileName,
                                   const std::vector<std::string>& sources)
{
    return WithClearStem(fileName, [&](const std::string& stem) { return StemClearOfSources(folder, stem, sources); });
}

std::string FileNameClearOfEverySource(const std::string& fileName, const std::vector<std::string>& sources)
{
    // An empty folder makes NameIsTaken match the stem in any folder.
    return WithClearStem(fileName, [&](const std::string& stem) { return ClearStem(fs::path(), stem, sources); });
}

bool IsSourcePicture(const std::string& path, const std::vector<std::string>& sources)
{
    const fs::path target = Absolute(path);
    return std::any_of(sources.begin(), sources.end(), [&](const std::string& source) {
        std::error_code error;
        // When equivalent cannot compare, for instance because a file is missing, the
        // absolute-path comparison decides.
        return fs::equivalent(path, source, error) || Absolute(source) == target;
    });
}
