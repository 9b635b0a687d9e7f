// Method 4, "Photographic": the luminance goes through the photographic tone reproduction
// with automatic dodging and burning, the colours follow it in XYZ, then gamma (the file's
// and the slider's), linear vivid, saturation and the finishing chain.

#include <algorithm>
#include <cmath>

#include "image/FloatPlane.h"
#include "image/RgbToHls.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/finishing/FinishedOutput.h"
#include "tonemap/engine/finishing/FinishingMath.h"
#include "tonemap/engine/kernels/ColorMath.h"
#include "tonemap/engine/kernels/PhotographicToneMap.h"
#include "tonemap/engine/kernels/RadianceDecode.h"
#include "tonemap/engine/operators/OperatorSteps.h"

namespace {

// Works on colours already scaled to 0..255. The HLS saturation is multiplied and clamped to
// 0..360 before converting back; for example a saturation of 40 with a factor of 1.5 becomes 60.
void ScaleSaturation(float saturation, float* r, float* g, float* b)
{
    HlsColor hls = RgbToHls(*r, *g, *b);
    hls.saturation = std::clamp(hls.saturation * saturation, 0.0f, 360.0f);
    HlsToRgb(hls.hue, hls.lightness, hls.saturation, r, g, b);
}

// Checkpoints of the preview strip.
enum Progress : int {
    kStarted = 0,
    kPlanesReady = 10,
    kDecoded = 30,
    kToneMapStarted = 40,
    kToneMapped = 70,
    kMapped = 100,
};

}  // namespace

void CToneMapEngine::MapPhotographic(std::uint8_t* out, const CHdrImage& source, float key, float phi, int scales,
                                     int lowScale, int highScale, bool localScales, float gamma, float saturation,
                                     float vivid, bool curves, bool equalizer, bool hueShift, int filter,
                                     bool colorMatch, float matchStrength, int kelvinIndex)
{
    MapPhotographic(out, source, key, phi, scales, lowScale, highScale, localScales, gamma, saturation, vivid,
                    {curves, equalizer, hueShift, filter, colorMatch, matchStrength, kelvinIndex});
}

void CToneMapEngine::MapPhotographic(std::uint8_t* out, const CHdrImage& source, float key, float phi, int scales,
                                     int lowScale, int highScale, bool localScales, float gamma, float saturation,
                                     float vivid, const FinishingArgs& args)
{
    if (!out || !source.HasData())
        return;
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    Host().SetPreviewProgress(kStarted);
    // compressed is not allocated alongside x, y and z; it goes to PhotographicToneMap as its
    // output plane.
    FloatPlane x, y, z, compressed;
    AllocateWorkPlanes({&x, &y, &z}, width, height);
    Host().SetPreviewProgress(kPlanesReady);
    CWaitCursorScope wait(Host());
    DecodeToXyz(source, x, y, z, 1.0f);
    Host().SetPreviewProgress(kDecoded);

    // Reported right after kDecoded with nothing in between, so the strip steps from 30 to 40 at
    // once.
    Host().SetPreviewProgress(kToneMapStarted);
    PhotographicToneMap(y, compressed, {key, phi, scales, lowScale, highScale, localScales});
    Host().SetPreviewProgress(kToneMapped);

    // The file's gamma and the slider combine additively around 1. A file gamma of 2.2 with a
    // slider of 1 gives 2.2 and an exponent of about 0.4545. With both at 1 the result is 1, and
    // the pow calls are skipped.
    const float effectiveGamma = source.GetGamma() + gamma - 1.0f;
    const auto rowColours = [&](int row, float* rgb) {
        const float* xr = x.Row(row);
        const float* yr = y.Row(row);
        const float* zr = z.Row(row);
        const float* lr = compressed.Row(row);
        for (int i = 0; i < width; ++i) {
            // A pixel without luminance has no ratio (0 / 0): it is black.
            const float ratio = yr[i] > 0.0f ? lr[i] / yr[i] : 0.0f;
            float r, g, b;
            // Scaling all three components by lr/yr makes the new Y equal the tone-mapped
            // luminance while X and Z keep their ratio to Y; for example yr = 4 and lr = 0.5 give
            // a ratio of 0.125.
            ApplyColorMatrix(xr[i] * ratio, yr[i] * ratio, zr[i] * ratio, &r, &g, &b, kXyzToRgb);
            if (effectiveGamma != 1.0f) {
                const float exponent = 1.0f / effectiveGamma;
                r = std::pow(r, exponent);
                g = std::pow(g, exponent);
                b = std::pow(b, exponent);
            }
            // Vivid works on the 0..1 colours, before the scaling to 0..255 that ScaleSaturation
            // expects.
            if (vivid > 0.0f)
                ApplyLinearVivid(vivid, &r, &g, &b);
            r *= 255.0f;
            g *= 255.0f;
            b *= 255.0f;
            if (saturation != 1.0f)
                ScaleSaturation(saturation, &r, &g, &b);
            rgb[3 * i] = r;
            rgb[3 * i + 1] = g;
            rgb[3 * i + 2] = b;
        }
    };
    WriteFinishedOutput(out, width, height, args, rowColours, [&] {
        // The final checkpoint is set inside the cleanup callback, before the planes are freed.
        Host().SetPreviewProgress(kMapped);
        for (FloatPlane* plane : {&x, &y, &z, &compressed})
            plane->Free();
    });
}
