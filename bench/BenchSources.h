#pragma once
// Loads source pictures into exposure records the way the creation workflow does: camera RAW
// and Radiance files as 16-bit pictures, everything else through the raster image at 8 bits.

#include <memory>
#include <string>
#include <vector>

#include "image/SourceExposure.h"

// Null with a reason in error when the picture cannot be read.
std::unique_ptr<SourceExposure> LoadBenchSource(const std::string& path, float ev, std::string& error);

// Loads every path in parallel; the list is empty and error names the first failure on failure.
SourceExposureList LoadBenchSources(const std::vector<std::string>& paths, const std::vector<float>& evs,
                                    std::string& error);

// Seconds since an arbitrary start, for the timing lines.
double BenchSeconds();
