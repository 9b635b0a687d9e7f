/*
 * Template bodies of the engine's two output loops. WriteFinishedOutput first calls
 * BeginFinishing, then takes the rows in the bands that ForEachPulseBand hands it. In each band an
 * OpenMP team fills one row of floats at a time through rowColours and stores it with
 * StoreFinishedRow. Once every band is done, it calls releaseWork and then ApplyFinishingTail on
 * the 8-bit output. WriteGainedOutput is WriteFinishedOutput with a row source that runs GainedRow
 * and then ShapeFinishedRow.
 */
#pragma once
// The output loop of the operators (CToneMapEngine::WriteFinishedOutput and its local-contrast
// form WriteGainedOutput): included by the
// files that define an operator. Rows are independent, so the bytes do not depend on the
// number of threads.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/FloatPlane.h"
#include "platform/base/ProgressPulse.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/kernels/LocalContrastGain.h"

template <typename RowColours, typename ReleaseWork>
void CToneMapEngine::WriteFinishedOutput(std::uint8_t* out, int width, int height, const FinishingArgs& args,
                                         RowColours&& rowColours, ReleaseWork&& releaseWork)
{
    // Called before any thread starts, so the colour-operation tables (the Kelvin row) are already
    // built and the row loop only reads them; null means no 16-bit output.
    std::uint16_t* out16 = BeginFinishing(args, width, height);
    ForEachPulseBand(0, height, std::size_t(width), [&](int firstRow, int endRow) {
#pragma omp parallel
        {
            // One buffer per thread, reused for each of its rows; rowColours must write all width
            // x 3 values, because nothing clears it between rows.
            std::vector<float> colours(std::size_t(width) * 3);
#pragma omp for schedule(dynamic, 16)
            for (int row = firstRow; row < endRow; ++row) {
                // Both outputs are packed three values a pixel, so one offset serves the 8-bit and
                // the 16-bit buffer.
                const std::size_t start = std::size_t(row) * std::size_t(width) * 3;
                rowColours(row, colours.data());
                StoreFinishedRow(colours.data(), args, row, width, height, out + start,
                                 out16 ? out16 + start : nullptr);
            }
        }
    });
    // Runs once, after every row is stored and before the tail steps.
    releaseWork();
    ApplyFinishingTail(out, width, height, args);
}

template <typename ReleaseWork>
void CToneMapEngine::WriteGainedOutput(std::uint8_t* out, const FinishingArgs& args, const FloatPlane& r,
                                       const FloatPlane& g, const FloatPlane& b, const FloatPlane& equalised,
                                       const FloatPlane& normalised, const std::uint8_t* mask, float vivid,
                                       float gamma, ReleaseWork&& releaseWork)
{
    const int width = r.width;
    WriteFinishedOutput(
        out, width, r.height, args,
        [&](int row, float* rgb) {
            GainedRow(r, g, b, equalised, normalised, mask, row, rgb);
            // Turns the 0..1 gained colours into 0..255 values, after vivid and gamma, ready for
            // StoreFinishedRow.
            ShapeFinishedRow(rgb, width, vivid, gamma);
        },
        releaseWork);
}
