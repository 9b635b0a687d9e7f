#pragma once
// The pictures the last few thumbnails were fitted from, so that a file just previewed is not
// decoded again when a list takes it (OK in the open dialog, then the create dialog's list at
// its own size). A file that changed (size or modification time) is read again.

#include "image/ThumbnailStamp.h"
#include "image/ThumbnailLoader.h"

#include <deque>
#include <memory>
#include <string>

class CDecodedThumbnails {
public:
    static constexpr std::size_t kKept = 8;

    // The program's list; used on the interface thread only.
    static CDecodedThumbnails& Shared();

    // The picture kept for path when the file is as it was; null otherwise. The picture is
    // never changed afterwards, so a worker may read it.
    std::shared_ptr<const DecodedThumbnail> Find(const std::string& path) const;
    // Keeps decoded for path as the file was at stamp (taken before it was read).
    void Keep(const std::string& path, const ThumbnailStamp& stamp, std::shared_ptr<const DecodedThumbnail> decoded);
    void Clear() { m_kept.clear(); }

private:
    struct Entry {
        std::string path;
        ThumbnailStamp stamp;
        std::shared_ptr<const DecodedThumbnail> decoded;
    };
    std::deque<Entry> m_kept;  // newest first
};
