#pragma once
// Reads the exposure values that files record (their EXIF or RAW metadata) beside the window
// (CReadBeside): a file's metadata is outside input, and the list must not wait for it. A newer
// request drops the one before it.

#include "platform/qt/ReadBeside.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// One value per path, index for index; none where the file records no usable EV.
using RecordedExposures = std::vector<std::optional<double>>;

// Tests hold a read here: hook runs on the worker before the files are read.
void SetExposureMetadataReadHookForTests(std::function<void()> hook);

class CExposureMetadataRead {
public:
    // done runs on this thread with the paths' recorded EVs, unless Start or Cancel comes first.
    void Start(std::vector<std::string> paths, std::function<void(RecordedExposures&)> done);
    void Cancel() { m_read.Cancel(); }
    bool IsBusy() const { return m_read.IsBusy(); }

private:
    CReadBeside m_read;
};
