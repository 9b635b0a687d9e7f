#pragma once
// Two-pass triangle-filter resampling of RGBE pixels: rows into a temporary of the new width,
// then columns into the result; the temporary is RGBE as well.

#include <cstdint>

#include "image/ContributionList.h"

class CHdrResampler {
public:
    virtual ~CHdrResampler() = default;

    static ContributionList BuildContributions(int outputSize, int inputSize, double scale);
    // One row of the horizontal pass: source row `row` into destination row `row`.
    static void ResampleRow(const std::uint8_t* source, int sourceWidth, std::uint8_t* destination,
                            int destinationWidth, int row, const ContributionList& contributions);
    // The horizontal pass over every row.
    static void ResampleRows(const std::uint8_t* source, int sourceWidth, int rows, std::uint8_t* destination,
                             int destinationWidth);
    // The vertical pass over every column (source and destination have the same width).
    static void ResampleColumns(const std::uint8_t* source, int sourceWidth, int sourceHeight,
                                std::uint8_t* destination, int destinationWidth, int destinationHeight);
};
