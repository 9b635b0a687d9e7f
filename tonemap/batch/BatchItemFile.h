#pragma once
// Item files ("S.bc<N>"): a thumbnail of the preview, the pano, noise-reduction and Kelvin
// fields, then one "Method and Color Settings" stream.

#include "platform/archive/ToneSettings.h"

#include <cstdint>
#include <string>
#include <vector>

class CBitmapImage;

inline constexpr int kBatchThumbMaxWidth = 120;
inline constexpr int kBatchThumbMaxHeight = 76;

struct BatchItemRecord {
    int thumbWidth = 0;
    int thumbHeight = 0;
    std::vector<std::uint8_t> thumb;  // packed RGB rows, thumbWidth x thumbHeight x 3
    int pano360 = 0;
    int panoExtension = 0;
    int noiseReduction = 0;
    double noiseAmount = 0.0;
    int kelvinIndex = 0;
    ToneSettings settings;
};

// Reads and checks a whole item file (a regular file only): 0 <= w <= 120, 0 <= h <= 76, the
// file long enough for the thumbnail, flags 0 or 1, a pano extension >= 0, a finite noise
// amount in the dialog's range, a Kelvin index of the table, then the stream's own checks.
// record changes only on success; reason says why not.
bool ReadBatchItemFile(const std::string& path, BatchItemRecord& record, std::string& reason);
// The thumbnail alone, for the panel's list: false (thumbnail empty) when the file cannot be
// read or its size is not positive.
bool ReadBatchItemThumbnail(const std::string& path, CBitmapImage& thumbnail);
// Writes through a temporary beside the file, never through a link; false when it cannot be written.
bool WriteBatchItemFile(const std::string& path, const BatchItemRecord& record);
// The preview fitted into 120 x 76 (width 120 and height trunc(h / w x 120) in single
// precision, or height 76 and width trunc(76 / ratio)), bilinear, into the record's thumbnail.
bool MakeBatchThumbnail(const CBitmapImage& preview, BatchItemRecord& record);
