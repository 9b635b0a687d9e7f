/*
 * Binds the 16-bit RGB smooth resize to the same separable passes, adding a single-row entry that
 * filters one row with contributions the caller built, so a caller can drive the horizontal pass
 * row by row.
 */
#include "image/SmoothResampler16.h"

#include <vector>

#include "image/RgbCodec.h"
#include "image/SeparablePasses.h"

using SmoothPasses16 = CSeparablePasses<RgbCodec<std::uint16_t>>;

ContributionList CSmoothResampler16::BuildContributions(int outputSize, int inputSize, double scale)
{
    return BuildTriangleContributions(outputSize, inputSize, scale);
}

void CSmoothResampler16::ResampleRow(const std::uint16_t* source, int sourceWidth, std::uint16_t* destination,
                                     int destinationWidth, int row, const ContributionList& contributions)
{
    // Null buffers, an empty source or a negative row do nothing; the row must lie within both
    // buffers.
    if (!source || !destination || sourceWidth < 1 || row < 0)
        return;
    // The scratch row and float weights are built again on each call, so driving every row through
    // here repeats that work, which ResampleRows does once.
    std::vector<float> decoded;
    // Row offsets count three samples a pixel, the RGB codec's element count.
    SmoothPasses16::Row(source + std::size_t(row) * sourceWidth * 3, sourceWidth,
                        destination + std::size_t(row) * destinationWidth * 3, destinationWidth, contributions,
                        SmoothPasses16::FloatWeights(contributions), decoded);
}

void CSmoothResampler16::ResampleRows(const std::uint16_t* source, int sourceWidth, int rows,
                                      std::uint16_t* destination, int destinationWidth)
{
    SmoothPasses16::Rows(source, sourceWidth, rows, destination, destinationWidth);
}

void CSmoothResampler16::ResampleColumns(const std::uint16_t* source, int sourceWidth, int sourceHeight,
                                         std::uint16_t* destination, int destinationWidth, int destinationHeight)
{
    if (sourceWidth != destinationWidth)
        return;
    SmoothPasses16::Columns(source, sourceWidth, sourceHeight, destination, destinationHeight);
}
