#pragma once
// Set files ("S.batch"): the source of a batch set. Mode 1 carries the 8- or 16-bit picture
// of a pseudo-HDR source; mode 0 names the set's ".krv" (the HDR source), which is always
// read from beside the set file, never from the stored path.

#include <cstdint>
#include <string>
#include <vector>

enum BatchSetMode { kBatchSetHdr = 0, kBatchSetPicture = 1 };

struct BatchSetRecord {
    int mode = kBatchSetHdr;
    std::string storedPath;  // written for compatibility; never followed
    // Mode 1 only.
    int width = 0;
    int height = 0;
    bool is16Bit = false;
    std::vector<std::uint8_t> pixels;  // rows top to bottom; 16-bit values little-endian
};

// Reads and checks a whole set file (a regular file only). Mode 0 or 1; mode 1 needs
// 1 <= width, height <= 65535, width x height <= 2^29, a 16-bit flag of 0 or 1 and exactly
// width x height x 6 (or 3) bytes after it, checked against the file's size before anything
// is allocated. record changes only on success; reason says why not.
bool ReadBatchSetFile(const std::string& path, BatchSetRecord& record, std::string& reason);
// The mode alone, from the head of the file (no pixels read); false when the head is damaged.
bool ReadBatchSetMode(const std::string& path, int& mode);
// Writes through a temporary beside the file, never through a link; false when it cannot be written.
bool WriteBatchSetFile(const std::string& path, const BatchSetRecord& record);
