#include "image/FailedThumbnails.h"

#include <system_error>

CFailedThumbnails& CFailedThumbnails::Shared()
{
    static CFailedThumbnails failed;
    return failed;
}

bool CFailedThumbnails::StampOf(const std::string& path, Stamp& stamp)
{
    std::error_code error;
    stamp.size = std::filesystem::file_size(path, error);
    if (error)
        return false;
    stamp.modified = std::filesystem::last_write_time(path, error);
    return !error;
}

bool CFailedThumbnails::Contains(const std::string& path) const
{
    const auto found = m_failed.find(path);
    Stamp now;
    return found != m_failed.end() && StampOf(path, now) && now == found->second;
}

void CFailedThumbnails::Add(const std::string& path)
{
    // A file that is not there fails cheaply: nothing to remember.
    if (Stamp stamp; StampOf(path, stamp))
        m_failed[path] = stamp;
}
