/*
 * Builds the warning shown before a batch run overwrites files. BatchOutputsToReplace takes the
 * existing outputs in list order and marks each one as a photograph when it is one of the source
 * pictures or its EXIF names a camera. BatchReplaceQuestion turns that list into a heading line
 * and a body that names at most five files and counts the rest.
 */
#include "tonemap/batch/BatchReplacedOutputs.h"

#include "platform/base/BracketSaveNames.h"
#include "platform/kit/codecs/exif/KitExif.h"
#include "tonemap/batch/BatchRun.h"

#include <algorithm>
#include <filesystem>

namespace {
// Names shown one a line; the rest are counted.
constexpr std::size_t kNamesShown = 5;

// Only a count of exactly 1 takes the singular, so zero takes the plural.
std::string Plural(std::size_t count, const char* one, const char* many) { return count == 1 ? one : many; }

std::string FileCount(std::size_t count) { return std::to_string(count) + Plural(count, " file", " files"); }

// "It is a photograph.", "They are photographs.", "2 of them are photographs."
std::string PhotographSentence(std::size_t photographs, std::size_t total)
{
    // For example, 2 photographs among 3 outputs give "2 of them are photographs.", and 1 of 1
    // gives "It is a photograph."
    if (photographs == total)
        return Plural(total, "It is a photograph.", "They are photographs.");
    return std::to_string(photographs) + Plural(photographs, " of them is a photograph.", " of them are photographs.");
}
}  // namespace

std::vector<ReplacedBatchOutput> BatchOutputsToReplace(const std::vector<BatchListEntry>& items,
                                                       const std::string& extension,
                                                       const std::vector<std::string>& sourcePictures)
{
    std::vector<ReplacedBatchOutput> outputs;
    for (const std::string& path : ExistingBatchOutputs(items, extension))
        outputs.push_back({path, IsSourcePicture(path, sourcePictures) || KitFileHasCameraExif(path)});
    return outputs;
}

std::string BatchReplaceQuestion(const std::vector<ReplacedBatchOutput>& outputs)
{
    if (outputs.empty())
        return {};
    const std::size_t total = outputs.size();
    const auto photographs = std::size_t(
        std::count_if(outputs.begin(), outputs.end(), [](const ReplacedBatchOutput& o) { return o.photograph; }));
    // Only the first output's folder is named in the text.
    const std::filesystem::path first(outputs.front().path);
    std::string text = photographs > 0 ? "Source photograph!\n" : "Overwrite?\n";
    text += "This batch run would replace " + FileCount(total) + " in " + first.parent_path().string() + ":\n";
    for (std::size_t i = 0; i < std::min(total, kNamesShown); ++i)
        text += std::filesystem::path(outputs[i].path).filename().string() +
                (outputs[i].photograph ? " (photograph)" : "") + "\n";
    // For example, 7 outputs show five names, then "and 2 more."
    if (total > kNamesShown)
        text += "and " + std::to_string(total - kNamesShown) + " more.\n";
    const char* them = total == 1 ? "it" : "them";
    if (photographs > 0)
        text += PhotographSentence(photographs, total) + " Replacing " + them + " loses the original" +
                Plural(photographs, "", "s") + ".";
    else
        text += std::string("Replacing ") + them + " loses what " + Plural(total, "it holds", "they hold") + " now.";
    // For example, one existing output that is not a photograph ends the body with "Replacing it
    // loses what it holds now. Do you want to replace it?"
    return text + " Do you want to replace " + them + "?";
}
