#pragma once
// The files whose thumbnail could not be read, remembered for the program's run so that a
// costly failure is paid once: selecting the file again, or adding it to a list after its
// preview failed, shows "No Thumbnail" without reading it. A file that changed (size or
// modification time) is tried again.

#include "image/ThumbnailStamp.h"

#include <map>
#include <string>

class CFailedThumbnails {
public:
    // The program's list; used on the interface thread only.
    static CFailedThumbnails& Shared();

    bool Contains(const std::string& path) const;
    void Add(const std::string& path);
    void Clear() { m_failed.clear(); }

private:
    std::map<std::string, ThumbnailStamp> m_failed;
};
