#pragma once
// Opening a file for reading without ever blocking: a FIFO, device, socket or directory
// behind a picture's name would make a plain open wait forever or read endless bytes, so
// the file is opened non-blocking, checked to be a regular file, and only then read.

#include <cstdio>
#include <string>

// A stream on the regular file at path, or null (errno set) when it cannot be opened or is
// anything else than a regular file.
std::FILE* OpenRegularFile(const std::string& path);

// True when path names a regular file that can be opened for reading.
bool IsReadableRegularFile(const std::string& path);
