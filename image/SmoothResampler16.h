#pragma once
// "2 Pass Smooth" resizing of packed 16-bit RGB, the same passes as CSmoothResampler.

#include <cstdint>

#include "image/ContributionList.h"

class CSmoothResampler16 {
public:
    virtual ~CSmoothResampler16() = default;

    static ContributionList BuildContributions(int outputSize, int inputSize, double scale);
    // One row of the horizontal pass: source row `row` into destination row `row`.
    static void ResampleRow(const std::uint16_t* source, int sourceWidth, std::uint16_t* destination,
                            int destinationWidth, int row, const ContributionList& contributions);
    // The horizontal pass over every row.
    static void ResampleRows(const std::uint16_t* source, int sourceWidth, int rows, std::uint16_t* destination,
                             int destinationWidth);
    static void ResampleColumns(const std::uint16_t* source, int sourceWidth, int sourceHeight,
                                std::uint16_t* destination, int destinationWidth, int destinationHeight);
};
