/*
 * Adapts two things for the bench. LoadBenchSources runs the shared source loader with no progress
 * host and folds a failure into one "path: reason" string. BenchSeconds reads the steady clock in
 * seconds.
 */
#include "bench/BenchSources.h"

#include <chrono>

SourceExposureList LoadBenchSources(const std::vector<std::string>& paths, const std::vector<float>& evs,
                                    std::string& error)
{
    SourceExposureList sources;
    const SourceLoadResult result = LoadSourceExposures(paths, evs, nullptr, sources);
    if (result.status != SourceLoadStatus::Loaded)
        error = result.failedPath + ": " + result.error;
    return sources;
}

double BenchSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
