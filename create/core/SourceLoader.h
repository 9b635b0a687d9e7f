#pragma once
// Loads the creation workflow's source pictures into exposure records: camera RAW and Radiance
// files as 16-bit pictures, everything else through the raster image at 8 bits (1-bit and
// palette pictures expanded to 24 bits first).

#include <memory>
#include <string>
#include <vector>

#include "image/SourceExposure.h"

class CBitmapImage;
class IProgressHost;

// Null with a reason in error when the picture cannot be read.
std::unique_ptr<SourceExposure> LoadSourceExposure(const std::string& path, float ev, std::string& error);
// An 8-bit record of a picture in memory (1-bit and palette pictures expanded to 24 bits first);
// null when the expansion fails.
std::unique_ptr<SourceExposure> RecordFromPicture(const CBitmapImage& picture, const std::string& path, float ev);

enum class SourceLoadStatus { Loaded, Failed, Cancelled };

struct SourceLoadResult {
    SourceLoadStatus status = SourceLoadStatus::Loaded;
    std::string failedPath;  // the first picture that could not be read
    std::string error;
};

// Loads every path with its EV into sources, in list order. Pictures decode on worker threads
// (at most four RAW decodes at once, they are the largest); the calling thread reports each
// finished source in list order (position i + 1, status = its path) and asks for a cancel after
// every one. On failure or cancel sources is left empty. progress may be null.
SourceLoadResult LoadSourceExposures(const std::vector<std::string>& paths, const std::vector<float>& evs,
                                     IProgressHost* progress, SourceExposureList& sources);
