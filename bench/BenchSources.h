#pragma once
// The creation workflow's source loader as the bench commands use it: no progress window, one
// error line naming the first picture that failed.

#include <string>
#include <vector>

#include "create/core/SourceLoader.h"

// Loads every path concurrently; the list is empty and error names the first failure on failure.
SourceExposureList LoadBenchSources(const std::vector<std::string>& paths, const std::vector<float>& evs,
                                    std::string& error);

// Seconds since an arbitrary start, for the timing lines.
double BenchSeconds();
