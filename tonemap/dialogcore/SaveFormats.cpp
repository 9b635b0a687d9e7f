/*
 * Lowercases the last four characters and compares them with "tiff"; names shorter than four never
 * match.
 */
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

