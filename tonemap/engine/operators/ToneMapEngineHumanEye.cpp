// Method 5, "Human Eye": the global photoreceptor curve, then a soft light blend with a
// blurred, inverted luminance mask that lifts dark areas and tones down bright ones.

#include <cmath>

#include "image/FloatPlane.h"
#include "image/ImageFilters.h"
#include "platform/base/ProgressPulse.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/finishing/FinishedOutput.h"
#include "tonemap/engine/finishing/FinishingMath.h"
#include "tonemap/engine/kernels/ByteBuffer.h"
#include "tonemap/engine/kernels/GlobalCurve.h"
#include "tonemap/engine/operators/OperatorSteps.h"

namespace {

// Checkpoints of the preview strip: the decode shows full, the output hides it.
enum Progress : int {
    kStarted = 0,
    // The strip jumps to full as soon as decoding ends and stays full through the curve, mask and
    // output; kHidden sets it back to 0 at the very end.
    kDecoded = 100,
    kHidden = 0,
};

}  // namespace

void CToneMapEngine::MapHumanEye(std::uint8_t* out, CHdrImage* source, float brightness, float mix, float vivid,
                                 float radius, float strength, float gamma, bool curves, bool equalizer,
                                 bool hueShift, int filter, bool colorMatch, float matchStrength, int kelvinIndex)
{
    // Packs the finishing flags into a FinishingArgs, keeping kelvinIndex, and forwards everything
    // else unchanged.
    MapHumanEye(out, source, brightness, mix, vivid, radius, strength, gamma,
                {curves, equalizer, hueShift, filter, colorMatch, matchStrength, kelvinIndex});
}

void CToneMapEngine::MapHumanEye(std::uint8_t* out, CHdrImage* source, float brightness, float mix, float vivid,
                                 float radius, float strength, float gamma, const FinishingArgs& args)
{
    // With a null output, a null source or an empty image nothing is written and no progress is
    // shown.
    if (!out || !source || !source->HasData())
        return;
    const int width = source->GetWidth();
    const int height = source->GetHeight();
    // The pixel count is multiplied in size_t, so it does not wrap as an int product of a large
    // width and height could.
    const std::size_t count = std::size_t(width) * std::size_t(height);
    FloatPlane r, g, b, y;
    AllocateWorkPlanes({&r, &g, &b, &y}, width, height);
    Host().SetPreviewProgress(kStarted);
    CWaitCursorScope wait(Host());
    DecodeWithLuminance(*source, r, g, b, y);
    Host().SetPreviewProgress(kDecoded);
    ApplyGlobalCurve(r, g, b, y, brightness, mix);
    // Only ApplyGlobalCurve reads the luminance plane, so it is freed here, before the mask buffer
    // is allocated.
    y.Free();

    // A strength of exactly 0 skips building and blurring the mask; maskRow is then null in the
    // row callback, so no pixel is blended.
    const bool blend = strength != 0.0f;
    ByteBuffer mask;
    if (blend) {
        mask = ByteBuffer(count);
        ParallelForWithPulse(0, height, std::size_t(width), [&](int row) {
            const float* rr = r.Row(row);
            const float* gr = g.Row(row);
            const float* br = b.Row(row);
            std::uint8_t* mr = mask.data() + std::size_t(row) * std::size_t(width);
            for (int x = 0; x < width; ++x)
                mr[x] = InvertedMaskByte(255.0f * (0.299f * rr[x] + 0.587f * gr[x] + 0.114f * br[x]));
        });
        // The blur radius is the slider radius times RadiusScale(width), so it depends on the
        // picture's width as well as on the slider.
        CImageFilters::GaussBlurPlane(mask.data(), width, height, double(RadiusScale(width) * radius));
    }
    WriteFinishedOutput(
        out, width, height, args,
        [&](int row, float* rgb) {
            const std::uint8_t* maskRow = blend ? mask.data() + std::size_t(row) * std::size_t(width) : nullptr;
            const float* rr = r.Row(row);
            const float* gr = g.Row(row);
            const float* br = b.Row(row);
            for (int x = 0; x < width; ++x) {
                float* c = rgb + 3 * x;
                c[0] = rr[x];
                c[1] = gr[x];
                c[2] = br[x];
                // This operator always uses the linear formula, whatever the dialog chose.
                ShapeFinishedColour(c, vivid, false, gamma);
                // The blend comes after vivid and gamma shaping, so the mask acts on the shaped
                // colour.
                if (maskRow)
                    BlendWithMask(c, maskRow[x], strength);
            }
        },
        [&] {
            // y was already freed after the curve, so only the colour planes and the mask remain
            // here.
            for (FloatPlane* plane : {&r, &g, &b})
                plane->Free();
            mask.Free();
        });
    Host().SetPreviewProgress(kHidden);
}
