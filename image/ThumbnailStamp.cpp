/*
 * Stamps the thumbnail's source file, as SourceOf picks it, through FileStamp.
 */
#include "image/ThumbnailStamp.h"

#include "image/ThumbnailLoader.h"

bool ThumbnailStamp::Of(const std::string& path, ThumbnailStamp& stamp)
{
    stamp.source = CThumbnailLoader::SourceOf(path);
    return FileStamp::Of(stamp.source, stamp.stamp);
}
