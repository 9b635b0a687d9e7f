#pragma once
// The HDR simulator and the single-image check merge the list's thumbnails: records built from
// the thumbnails that share the last one's size, the first of the smallest |EV| as reference.

#include <string>
#include <vector>

#include "image/SourceExposure.h"

class CBitmapImage;
class CHdrImage;

struct ThumbnailExposure {
    const CBitmapImage* thumbnail = nullptr;
    double ev = 0.0;
    std::string path;
};

// The size of the selected-image preview (create dialog, static 1057) in pixels: thumbnails
// for Guess EV and the simulator are fitted into it less a one-pixel border.
inline constexpr int kSelectedPreviewWidth = 150;
inline constexpr int kSelectedPreviewHeight = 112;

// Index of the first record whose |EV| is below every earlier one, starting from 100; -1 when
// every |EV| is 100 or more.
int ChooseSimulatorReference(const std::vector<float>& evs);

// 8-bit records of every thumbnail with the last thumbnail's size (1-bit and palette thumbnails
// expanded to 24 bits), reference marked. Empty when the last thumbnail is empty.
SourceExposureList BuildSimulatorRecords(const std::vector<ThumbnailExposure>& items);

// Merges the records of BuildSimulatorRecords into out (no progress, weighting 0, response 0,
// no curves); false when there was nothing to merge.
bool MergeThumbnails(const std::vector<ThumbnailExposure>& items, CHdrImage& out);
