/*
 * Binds the two-pass smooth resize of 8-bit RGB to the shared separable passes with triangle
 * weights; ResampleRows fills a buffer of the new width, which ResampleColumns then reads.
 */
#include "image/SmoothResampler.h"

#include <algorithm>

#include "image/RgbCodec.h"
#include "image/SeparablePasses.h"

using SmoothPasses = CSeparablePasses<RgbCodec<std::uint8_t>>;

ContributionList CSmoothResampler::BuildContributions(int outputSize, int inputSize, double scale)
{
    return BuildTriangleContributions(outputSize, inputSize, scale);
}

void CSmoothResampler::ResampleRows(const std::uint8_t* source, int sourceWidth, int sourceRows,
                                    std::uint8_t* destination, int destinationWidth, int destinationRows)
{
    // Only rows present in both buffers are filtered, so a shorter destination is never written
    // past its end.
    SmoothPasses::Rows(source, sourceWidth, std::min(sourceRows, destinationRows), destination, destinationWidth);
}

void CSmoothResampler::ResampleColumns(const std::uint8_t* source, int sourceWidth, int sourceHeight,
                                       std::uint8_t* destination, int destinationWidth, int destinationHeight)
{
    // The vertical pass keeps the width, so mismatched widths leave the destination untouched.
    if (sourceWidth != destinationWidth)
        return;
    SmoothPasses::Columns(source, sourceWidth, sourceHeight, destination, destinationHeight);
}
