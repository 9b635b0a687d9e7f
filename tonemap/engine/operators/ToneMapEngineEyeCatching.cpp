// Method 0, "Eye Catching": a global photoreceptor curve, then local contrast from the
// adaptive equalisation of the luminance applied to the colours as a per-pixel gain,
// optionally limited by the Light Mask.

#include <algorithm>
#include <memory>
#include <vector>

#include "image/FloatPlane.h"
#include "platform/base/ProgressPulse.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/finishing/FinishedOutput.h"
#include "tonemap/engine/kernels/Clahe.h"
#include "tonemap/engine/kernels/ColorMath.h"
#include "tonemap/engine/kernels/GlobalCurve.h"
#include "platform/base/HugePages.h"
#include "tonemap/engine/kernels/LightMask.h"
#include "tonemap/engine/kernels/LocalContrastGain.h"
#include "tonemap/engine/kernels/RadianceDecode.h"
#include "tonemap/engine/operators/OperatorSteps.h"

namespace {

// Checkpoints of the preview strip.
enum Progress : int {
    kStarted = 0,
    kPlanesReady = 10,
    kDecoded = 20,
    kCurved = 30,
    kLuminanceRead = 40,
    kMaskBlurred = 50,
    kEqualised = 90,
    kDone = 100,
};

}  // namespace

void CToneMapEngine::MapEyeCatching(std::uint8_t* out, CHdrImage* source, float brightness, float mix, float vivid,
                                    float radius, float strength, float smoothness, float gamma, bool curves,
                                    bool equalizer, bool hueShift, int filter, bool colorMatch, float matchStrength,
                                    int kelvinIndex)
{
    MapEyeCatching(out, source, brightness, mix, vivid, radius, strength, smoothness, gamma,
                   {curves, equalizer, hueShift, filter, colorMatch, matchStrength, kelvinIndex});
}

void CToneMapEngine::MapEyeCatching(std::uint8_t* out, CHdrImage* source, float brightness, float mix, float vivid,
                                    float radius, float strength, float smoothness, float gamma, const FinishingArgs& args)
{
    if (!out || !source || !source->HasData())
        return;
    const int width = source->GetWidth();
    const int height = source->GetHeight();
    Host().SetPreviewProgress(kStarted);
    // r, g, b and y hold the decoded radiance and luminance; lum holds the 0..255 luminance that
    // the equalisation works on.
    FloatPlane r, g, b, y, lum;
    AllocateWorkPlanes({&r, &g, &b, &y, &lum}, width, height);
    Host().SetPreviewProgress(kPlanesReady);
    CWaitCursorScope wait(Host());

    // Decodes the radiance planes and their luminance y.
    DecodeWithLuminance(*source, r, g, b, y);
    Host().SetPreviewProgress(kDecoded);
    // The global curve is applied to the decoded planes before lum is read from r, g, b below.
    ApplyGlobalCurve(r, g, b, y, brightness, mix);
    Host().SetPreviewProgress(kCurved);

    // The mask is used only when it is enabled and a curve exists to look up.
    const bool useMask = m_bLightMask && m_pLightMaskLut;
    std::vector<std::uint8_t> mask;
    if (useMask) {
        // Sized only when the mask is used; otherwise it stays empty and is never indexed, since
        // every access is guarded by useMask.
        mask.resize(std::size_t(width) * std::size_t(height));
        AdviseHugePages(mask.data(), mask.size());
    }
    const float* maskCurve = m_pLightMaskLut.get();
    const int maskChannel = m_nLightMaskChannel;
    ParallelForWithPulse(0, height, std::size_t(width), [&](int row) {
        const float* rr = r.Row(row);
        const float* gr = g.Row(row);
        const float* br = b.Row(row);
        float* lr = lum.Row(row);
        for (int x = 0; x < width; ++x) {
            // The weights sum to 255 (0.299, 0.587 and 0.114 times 255), so r = g = b = 1 gives
            // lum 255.
            lr[x] = 76.245f * rr[x] + 149.685f * gr[x] + 29.07f * br[x];
            if (useMask) {
                // The channels are scaled to 0..255 for the mask index, alongside the 0..255
                // luminance.
                const int index = LightMaskIndex(maskChannel, lr[x], rr[x] * 255.0f, gr[x] * 255.0f, br[x] * 255.0f);
                mask[std::size_t(row) * std::size_t(width) + std::size_t(x)] = LightMaskByte(maskCurve[index]);
            }
        }
    });
    Host().SetPreviewProgress(kLuminanceRead);
    // The mask blur radius grows with the picture width through RadiusScale.
    if (useMask)
        BlurLightMask(mask.data(), width, height, m_fLightMaskBlur, RadiusScale(width));

    Host().SetPreviewProgress(kMaskBlurred);
    // The equalisation radius is never below 1.
    ApplyClahe(lum, y, std::max(radius, 1.0f), strength, smoothness);
    Host().SetPreviewProgress(kEqualised);
    // A null mask tells WriteGainedOutput that there is no Light Mask; the release callback frees
    // all five planes and the mask's memory, with shrink_to_fit also giving back its capacity.
    WriteGainedOutput(out, args, r, g, b, y, lum, useMask ? mask.data() : nullptr, vivid, gamma, [&] {
        for (FloatPlane* plane : {&r, &g, &b, &y, &lum})
            plane->Free();
        mask.clear();
        mask.shrink_to_fit();
    });
    Host().SetPreviewProgress(kDone);
}
