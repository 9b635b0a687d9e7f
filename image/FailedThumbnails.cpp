#include "image/FailedThumbnails.h"

CFailedThumbnails& CFailedThumbnails::Shared()
{
    static CFailedThumbnails failed;
    return failed;
}

bool CFailedThumbnails::Contains(const std::string& path) const
{
    const auto found = m_failed.find(path);
    ThumbnailStamp now;
    return found != m_failed.end() && ThumbnailStamp::Of(path, now) && now == found->second;
}

void CFailedThumbnails::Add(const std::string& path)
{
    // A file that is not there fails cheaply: nothing to remember.
    if (ThumbnailStamp stamp; ThumbnailStamp::Of(path, stamp))
        m_failed[path] = stamp;
}
