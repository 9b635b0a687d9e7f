// Method 3, "Auto-Adaptive": the histogram library's rendering with a gamma raised by 0.4
// and the soft light blend of a blurred, inverted luminance mask.

#include <cmath>

#include "image/ImageFilters.h"
#include "platform/base/ProgressPulse.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/finishing/FinishedOutput.h"
#include "tonemap/engine/finishing/FinishingMath.h"
#include "tonemap/engine/kernels/ByteBuffer.h"
#include "tonemap/engine/kernels/TmLibrary.h"
#include "tonemap/engine/operators/OperatorSteps.h"

namespace {

// Checkpoints of the preview strip.
enum Progress : int {
    // kNone and kStarted are both 0; the observer treats 0 as "no update", so kNone means a step
    // shows nothing.
    kNone = 0,
    kStarted = 0,
    kLibraryStarted = 30,
    kLibraryCreated = 40,
    kColorsConverted = 50,
    kHistogramAdded = 60,
    kMappingComputed = 70,
    kMaskRead = 80,
    kMaskBlurred = 90,
    kDone = 100,
};

// The progress shown once each step of the library's sequence is done; kNone for none.
int ProgressAfter(TmStep step)
{
    // PixelsMapped falls to the default and shows nothing, so after kMappingComputed the next
    // checkpoint shown is kMaskRead.
    switch (step) {
    case TmStep::Created:
        return kLibraryCreated;
    case TmStep::ColorsConverted:
        return kColorsConverted;
    case TmStep::HistogramAdded:
        return kHistogramAdded;
    case TmStep::MappingComputed:
        return kMappingComputed;
    default:
        return kNone;
    }
}

}  // namespace

// Packs the loose finishing flags into FinishingArgs and forwards them.
void CToneMapEngine::MapAutoAdaptive(std::uint8_t* out, CHdrImage* source, float vivid, float radius, float strength,
                                     float gamma, bool curves, bool equalizer, bool hueShift, int filter,
                                     bool colorMatch, float matchStrength, int kelvinIndex)
{
    MapAutoAdaptive(out, source, vivid, radius, strength, gamma,
                    {curves, equalizer, hueShift, filter, colorMatch, matchStrength, kelvinIndex});
}

void CToneMapEngine::MapAutoAdaptive(std::uint8_t* out, CHdrImage* source, float vivid, float radius, float strength,
                                     float gamma, const FinishingArgs& args)
{
    // Without an output, a source or source data, nothing is written and no progress is shown.
    if (!out || !source || !source->HasData())
        return;
    const int width = source->GetWidth();
    const int height = source->GetHeight();
    const std::size_t count = std::size_t(width) * std::size_t(height);
    Host().SetPreviewProgress(kStarted);
    CWaitCursorScope wait(Host());
    Host().SetPreviewProgress(kLibraryStarted);
    // Each library step that has a checkpoint moves the preview strip as it finishes.
    std::unique_ptr<std::uint8_t[]> library = LibraryRendering(*source, 179.0f, [this](TmStep step) {
        if (const int percent = ProgressAfter(step))
            Host().SetPreviewProgress(percent);
    });

    // A strength of zero skips both building and blurring the mask; the progress checkpoints are
    // still set.
    const bool blend = strength != 0.0f;
    ByteBuffer mask;
    if (blend) {
        mask = ByteBuffer(count);
        ParallelForWithPulse(0, height, std::size_t(width), [&](int row) {
            const std::size_t start = std::size_t(row) * std::size_t(width);
            const std::uint8_t* lib = library.get() + start * 3;
            // Luminance uses 0.299, 0.587 and 0.114 on the library bytes, then is inverted: a
            // white pixel (255, 255, 255) gives 255 and mask 0, a black one gives 0 and mask 255,
            // so dark areas get the high mask values.
            for (int x = 0; x < width; ++x)
                mask[start + std::size_t(x)] =
                    InvertedMaskByte(0.299f * lib[3 * x] + 0.587f * lib[3 * x + 1] + 0.114f * lib[3 * x + 2]);
        });
    }
    Host().SetPreviewProgress(kMaskRead);
    if (blend)
        CImageFilters::GaussBlurPlane(mask.data(), width, height, double(RadiusScale(width) * radius));
    Host().SetPreviewProgress(kMaskBlurred);
    // The finishing gamma is 0.4 above the requested one, for example 1.0 becomes 1.4.
    const float raisedGamma = gamma + 0.4f;
    WriteFinishedOutput(
        out, width, height, args,
        [&](int row, float* rgb) {
            const std::size_t rowStart = std::size_t(row) * std::size_t(width);
            const std::uint8_t* lib = library.get() + rowStart * 3;
            // Library bytes are brought to 0..1 before shaping.
            for (int i = 0; i < 3 * width; ++i)
                rgb[i] = lib[i] / 255.0f;
            // Vivid and gamma shaping come before the mask blend, so the blend acts on shaped
            // values.
            ShapeFinishedRow(rgb, width, vivid, raisedGamma);
            if (blend)
                for (int x = 0; x < width; ++x)
                    BlendWithMask(rgb + 3 * x, mask[rowStart + std::size_t(x)], strength);
        },
        [&] {
            // The release callback frees the library rendering and the mask.
            library.reset();
            mask.Free();
        });
    Host().SetPreviewProgress(kDone);
}
