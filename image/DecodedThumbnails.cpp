/*
 * Keeps up to kKept decoded pictures keyed by path, newest at the front, each with the file stamp
 * it was read under. Find serves an entry only while the file still matches that stamp.
 */
#include "image/DecodedThumbnails.h"

#include <algorithm>

CDecodedThumbnails& CDecodedThumbnails::Shared()
{
    static CDecodedThumbnails kept;
    return kept;
}

std::shared_ptr<const DecodedThumbnail> CDecodedThumbnails::Find(const std::string& path) const
{
    const auto found = std::find_if(m_kept.begin(), m_kept.end(), [&path](const Entry& e) { return e.path == path; });
    ThumbnailStamp now;
    // If the file can't be stamped or has changed, the result is null, but the entry stays until
    // Keep replaces it or it ages out.
    if (found == m_kept.end() || !ThumbnailStamp::Of(path, now) || !(now == found->stamp))
        return nullptr;
    return found->decoded;
}

void CDecodedThumbnails::Keep(const std::string& path, const ThumbnailStamp& stamp,
                              std::shared_ptr<const DecodedThumbnail> decoded)
{
    // Removing first keeps each path at most once. An empty picture still drops the old entry.
    std::erase_if(m_kept, [&path](const Entry& e) { return e.path == path; });
    if (!decoded || !decoded->picture.HasPixels())
        return;
    m_kept.push_front({path, stamp, std::move(decoded)});
    // The ninth entry pushes the oldest out from the back.
    if (m_kept.size() > kKept)
        m_kept.pop_back();
}
