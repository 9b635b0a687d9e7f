// Method 3, "Auto-Adaptive": the histogram library's rendering with a gamma raised by 0.4
// and the soft light blend of a blurred, inverted luminance mask.

#include <cmath>

#include "image/ImageFilters.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/finishing/FinishingMath.h"
#include "tonemap/engine/kernels/ByteBuffer.h"
#include "tonemap/engine/kernels/LargeAllocation.h"
#include "tonemap/engine/kernels/TmLibrary.h"
#include "tonemap/engine/operators/OperatorSteps.h"

namespace {

// The progress shown once each step of the library's sequence is done; 0 for none.
int ProgressAfter(TmStep step)
{
    switch (step) {
    case TmStep::Created:
        return 40;
    case TmStep::ColorsConverted:
        return 50;
    case TmStep::HistogramAdded:
        return 60;
    case TmStep::MappingComputed:
        return 70;
    default:
        return 0;
    }
}

}  // namespace

void CToneMapEngine::MapAutoAdaptive(std::uint8_t* out, CHdrImage* source, float vivid, float radius, float strength,
                                     float gamma, bool curves, bool equalizer, bool hueShift, int filter,
                                     bool colorMatch, float matchStrength, int kelvinIndex)
{
    if (!out || !source || !source->HasData())
        return;
    const int width = source->GetWidth();
    const int height = source->GetHeight();
    const std::size_t count = std::size_t(width) * std::size_t(height);
    Host().SetPreviewProgress(0);
    CWaitCursorScope wait(Host());
    Host().SetPreviewProgress(30);
    std::unique_ptr<std::uint8_t[]> library = LibraryRendering(*source, 179.0f, [this](TmStep step) {
        if (const int percent = ProgressAfter(step))
            Host().SetPreviewProgress(percent);
    });

    const bool blend = strength != 0.0f;
    ByteBuffer mask;
    if (blend) {
        mask = ByteBuffer(count);
#pragma omp parallel for schedule(dynamic, 16)
        for (int row = 0; row < height; ++row) {
            const std::size_t start = std::size_t(row) * std::size_t(width);
            const std::uint8_t* lib = library.get() + start * 3;
            for (int x = 0; x < width; ++x)
                mask[start + std::size_t(x)] =
                    InvertedMaskByte(0.299f * lib[3 * x] + 0.587f * lib[3 * x + 1] + 0.114f * lib[3 * x + 2]);
        }
    }
    Host().SetPreviewProgress(80);
    if (blend)
        CImageFilters::GaussBlurPlane(mask.data(), width, height, double(RadiusScale(width) * radius));
    Host().SetPreviewProgress(90);
    const FinishingArgs args{curves, equalizer, hueShift, filter, colorMatch, matchStrength, kelvinIndex};
    std::uint16_t* out16 = BeginFinishing(args, width, height);
    const bool hyperbolic = m_bHyperVivid == 1;
    const float raisedGamma = gamma + 0.4f;
#pragma omp parallel for schedule(dynamic, 16)
    for (int row = 0; row < height; ++row) {
        const std::size_t rowStart = std::size_t(row) * std::size_t(width);
        const std::uint8_t* lib = library.get() + rowStart * 3;
        for (int x = 0; x < width; ++x) {
            float c[3] = {lib[3 * x] / 255.0f, lib[3 * x + 1] / 255.0f, lib[3 * x + 2] / 255.0f};
            ShapeFinishedColour(c, vivid, hyperbolic, raisedGamma);
            if (blend)
                for (float& v : c)
                    v = LightBlend(v, mask[rowStart + std::size_t(x)], strength);
            const std::size_t index = (rowStart + std::size_t(x)) * 3;
            StoreFinishedPixel(c[0], c[1], c[2], args, x, row, width, height, out + index,
                               out16 ? out16 + index : nullptr);
        }
    }
    library.reset();
    mask.Free();
    ApplyFinishingTail(out, width, height, args);
    Host().SetPreviewProgress(100);
}
