/*
 * Fills a FileStamp through error codes instead of exceptions, failing if either size or time
 * can't be read.
 */
#include "image/FileStamp.h"

#include <system_error>

bool FileStamp::Of(const std::string& path, FileStamp& stamp)
{
    std::error_code error;
    stamp.size = std::filesystem::file_size(path, error);
    if (error)
        return false;
    stamp.modified = std::filesystem::last_write_time(path, error);
    return !error;
}
