#include "tonemap/dialogcore/SaveFormats.h"

#include <cctype>

bool WantsTiff16(const std::string& path)
{
    if (path.size() < 4)
        return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return tail == "tiff";
}

std::string WithFilterExtension(const std::string& path, int filterIndex)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && dot > nameStart && dot + 1 < path.size())
        return path;
    if (filterIndex < 0 || filterIndex >= kSaveFormatCount)
        filterIndex = 0;
    std::string result = path;
    if (!result.empty() && result.back() == '.')
        result.pop_back();
    return result + "." + kSaveFormats[filterIndex].extension;
}
