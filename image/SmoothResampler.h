#pragma once
// "2 Pass Smooth" resizing of packed 8-bit RGB: a triangle filter along rows into a temporary
// of the new width, then down columns; results rounded to the nearest value.

#include <cstdint>

#include "image/ContributionList.h"

class CSmoothResampler {
public:
    virtual ~CSmoothResampler() = default;

    static ContributionList BuildContributions(int outputSize, int inputSize, double scale);
    static void ResampleRows(const std::uint8_t* source, int sourceWidth, int sourceRows, std::uint8_t* destination,
                             int destinationWidth, int destinationRows);
    static void ResampleColumns(const std::uint8_t* source, int sourceWidth, int sourceHeight,
                                std::uint8_t* destination, int destinationWidth, int destinationHeight);
};
