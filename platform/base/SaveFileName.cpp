/*
 * Builds the name a save writes. Trailing dots are trimmed from the last path part, and the
 * extension is added only when that part has no dot.
 */
#include "platform/base/SaveFileName.h"

std::string FinalSaveName(const std::string& typedPath, const std::string& filterExtension)
{
    const std::size_t slash = typedPath.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t nameEnd = typedPath.size();
    // Example: "dir/out.." with "png" becomes "dir/out.png". A name made only of dots keeps the
    // whole path as typed.
    while (nameEnd > nameStart && typedPath[nameEnd - 1] == '.')
        --nameEnd;
    const std::string name = typedPath.substr(nameStart, nameEnd - nameStart);
    if (filterExtension.empty() || name.empty() || name.find('.') != std::string::npos)
        return typedPath.substr(0, nameEnd == nameStart ? typedPath.size() : nameEnd);
    return typedPath.substr(0, nameEnd) + "." + filterExtension;
}
