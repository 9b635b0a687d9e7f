#pragma once
// One source photograph on its way from the creation workflow through alignment to the
// exposure merge: its pixels (8 or 16 bits a channel, packed R, G, B, top row first), its
// relative exposure, the alignment found for it, its anti-ghosting mask and its pins.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/PinList.h"

struct SourceExposure {
    int width = 0;
    int height = 0;
    float factor = 1.0f;  // 2^EV: a larger factor is a brighter picture
    float ev = 0.0f;
    bool reference = false;  // the picture the others were aligned to
    bool is16Bit = false;    // the pixels are in pixels16, otherwise in pixels8
    std::vector<std::uint8_t> pixels8;
    std::vector<std::uint16_t> pixels16;
    std::string path;

    // Alignment: the picture's pixel (x - offsetX, y - offsetY) lies on the reference pixel
    // (x, y), rotated by angle degrees about the centre (relative to the picture's centre).
    int offsetX = 0;
    int offsetY = 0;
    int centreX = 0;
    int centreY = 0;
    float angle = 0.0f;

    // One byte a pixel, row-major: 0 keeps the pixel, 255 excludes it; empty when none.
    std::vector<std::uint8_t> mask;
    CPinList pins;

    bool HasMask() const { return !mask.empty(); }
    // The size is within the picture limits and the pixel buffer of its depth holds it all.
    bool HasConsistentPixels() const;
    // The mask is absent or covers exactly width x height pixels.
    bool HasConsistentMask() const;
};

// The creation workflow's list; entries may be null when a source is missing.
using SourceExposureList = std::vector<std::unique_ptr<SourceExposure>>;
