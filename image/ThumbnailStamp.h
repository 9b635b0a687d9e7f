#pragma once
// What a file's thumbnail is read from, as it is now: the file itself, or for a compressed HDR
// file the ".krp" preview beside it when there is one. A thumbnail remembered under an older
// stamp is out of date.

#include "image/FileStamp.h"

#include <string>

struct ThumbnailStamp {
    std::string source;
    FileStamp stamp;
    bool operator==(const ThumbnailStamp&) const = default;

    // False when the source cannot be looked at.
    static bool Of(const std::string& path, ThumbnailStamp& stamp);
};
