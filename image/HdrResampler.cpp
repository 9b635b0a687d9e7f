/*
 * Forwards to the separable-pass template specialized for the RGBE codec and to a
 * triangle-contribution builder. Calling ResampleRows and then ResampleColumns makes the two-pass
 * resize. The column pass needs equal source and destination widths and otherwise writes nothing.
 */
#include "image/HdrResampler.h"

#include <vector>

#include "image/RgbeCodec.h"
#include "image/SeparablePasses.h"

using HdrPasses = CSeparablePasses<RgbeCodec>;

ContributionList CHdrResampler::BuildContributions(int outputSize, int inputSize, double scale)
{
    return BuildTriangleContributions(outputSize, inputSize, scale);
}

void CHdrResampler::ResampleRow(const std::uint8_t* source, int sourceWidth, std::uint8_t* destination,
                                int destinationWidth, int row, const ContributionList& contributions)
{
    // Null buffers, a zero width or a negative row return without writing; the row's upper bound
    // is not checked here.
    if (!source || !destination || sourceWidth < 1 || row < 0)
        return;
    // The scratch space for decoded samples and the float weights are rebuilt on every call.
    std::vector<float> decoded;
    HdrPasses::Row(source + std::size_t(row) * sourceWidth * 4, sourceWidth,
                   destination + std::size_t(row) * destinationWidth * 4, destinationWidth, contributions,
                   HdrPasses::FloatWeights(contributions), decoded);
}

void CHdrResampler::ResampleRows(const std::uint8_t* source, int sourceWidth, int rows, std::uint8_t* destination,
                                 int destinationWidth)
{
    HdrPasses::Rows(source, sourceWidth, rows, destination, destinationWidth);
}

void CHdrResampler::ResampleColumns(const std::uint8_t* source, int sourceWidth, int sourceHeight,
                                    std::uint8_t* destination, int destinationWidth, int destinationHeight)
{
    if (sourceWidth != destinationWidth)
        return;
    HdrPasses::Columns(source, sourceWidth, sourceHeight, destination, destinationHeight);
}
