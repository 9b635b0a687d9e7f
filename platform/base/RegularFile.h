#pragma once
// Opening a file for reading without ever blocking: a FIFO, device, socket or directory
// behind a picture's name would make a plain open wait forever or read endless bytes, so
// the file is opened non-blocking, checked to be a regular file, and only then read.

#include <cstdio>
#include <string>
#include <vector>

// A stream on the regular file at path, or null (errno set) when it cannot be opened or is
// anything else than a regular file.
std::FILE* OpenRegularFile(const std::string& path);

// A descriptor (close-on-exec) on the regular file at path, or -1 as OpenRegularFile.
int OpenRegularFileDescriptor(const std::string& path);

// True when path names a regular file that can be opened for reading.
bool IsReadableRegularFile(const std::string& path);

// Reads a whole regular file of at most maxBytes into bytes (a larger one is not read on).
enum class SmallFileRead { kRead, kCannotOpen, kCannotRead, kTooLarge };
SmallFileRead ReadSmallRegularFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes);
