// Method 1, "Ultra-Contrast": a global equalisation of the linear luminance with a ceiling,
// mixed with the histogram library's rendering by "Natural/Saturated", then local contrast
// from the adaptive equalisation applied as a per-pixel gain. At "Natural/Saturated" 0 the
// library's rendering alone gets the local contrast.

#include <algorithm>

#include "image/FloatPlane.h"
#include "platform/base/ProgressPulse.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/finishing/FinishedOutput.h"
#include "tonemap/engine/kernels/CeilingEqualisation.h"
#include "tonemap/engine/kernels/Clahe.h"
#include "tonemap/engine/kernels/ColorMath.h"
#include "tonemap/engine/kernels/LocalContrastGain.h"
#include "tonemap/engine/kernels/RadianceDecode.h"
#include "tonemap/engine/operators/OperatorSteps.h"
#include "tonemap/engine/operators/UltraContrastMix.h"

namespace {

// Checkpoints of the preview strip.
enum Progress : int {
    // MapUltraContrastNatural reports these same checkpoints at its own steps, so the names
    // describe the mixed path only.
    kStarted = 0,
    kLibraryRendered = 10,
    kPlanesReady = 15,
    kDecoded = 20,
    kCeilingEqualised = 45,
    kColoursMixed = 50,
    kEqualised = 90,
    kDone = 100,
};

}  // namespace

void CToneMapEngine::MapUltraContrast(std::uint8_t* out, CHdrImage* source, float gamma, float vivid, float mix,
                                      float radius, float strength, float smoothness, bool curves, bool equalizer,
                                      bool hueShift, int filter, bool colorMatch, float matchStrength, int kelvinIndex)
{
    // Packs the finishing flags into a FinishingArgs and forwards everything else unchanged.
    MapUltraContrast(out, source, gamma, vivid, mix, radius, strength, smoothness,
                     {curves, equalizer, hueShift, filter, colorMatch, matchStrength, kelvinIndex});
}

void CToneMapEngine::MapUltraContrast(std::uint8_t* out, CHdrImage* source, float gamma, float vivid, float mix,
                                      float radius, float strength, float smoothness, const FinishingArgs& args)
{
    // A mix of exactly 0 goes to the library-only path before any argument check; that path does
    // its own checks.
    if (mix == 0.0f) {
        MapUltraContrastNatural(out, source, gamma, vivid, mix, radius, strength, smoothness, args);
        return;
    }
    if (!out || !source || !source->HasData())
        return;
    const int width = source->GetWidth();
    const int height = source->GetHeight();
    Host().SetPreviewProgress(kStarted);
    // The library's rendering is mixed in below 1 only; it reads the source without the 179.
    std::unique_ptr<std::uint8_t[]> library;
    // At mix 1 library stays null, and MixEqualisedColours receives a null pointer and skips the
    // library term.
    if (mix < 1.0f)
        library = LibraryRendering(*source, 1.0f);
    Host().SetPreviewProgress(kLibraryRendered);
    FloatPlane xPlane, yPlane, zPlane, gPlane, lum;
    AllocateWorkPlanes({&xPlane, &yPlane, &zPlane, &gPlane, &lum}, width, height);
    Host().SetPreviewProgress(kPlanesReady);
    CWaitCursorScope wait(Host());

    // The XYZ planes are decoded with a factor of 179, while the library rendering above uses 1.
    DecodeToXyz(*source, xPlane, yPlane, zPlane, 179.0f);
    Host().SetPreviewProgress(kDecoded);
    // Ownership of the library rendering moves into the callee, which also frees all five planes
    // once the output is written.
    MapUltraContrastFromXyz(out, xPlane, yPlane, zPlane, gPlane, lum, std::move(library), gamma, vivid, mix, radius,
                            strength, smoothness, args);
}

void CToneMapEngine::MapUltraContrastFromXyz(std::uint8_t* out, FloatPlane& xPlane, FloatPlane& yPlane,
                                             FloatPlane& zPlane, FloatPlane& gPlane, FloatPlane& lum,
                                             std::unique_ptr<std::uint8_t[]> library, float gamma, float vivid,
                                             float mix, float radius, float strength, float smoothness,
                                             const FinishingArgs& args)
{
    // The equalisation is built from Y before MixEqualisedColours overwrites x, z, g and lum.
    const CCeilingEqualisation equalisation(yPlane);
    Host().SetPreviewProgress(kCeilingEqualised);

    // From here X, G and Z hold red, green and blue; Y keeps the scene luminance.
    MixEqualisedColours(equalisation, xPlane, yPlane, zPlane, gPlane, lum, library.get(), mix);
    // The library bytes are read only by the mix, so they are released before the equalisation and
    // output run.
    library.reset();
    Host().SetPreviewProgress(kColoursMixed);
    // The radius is floored at 1; for example 0.4 becomes 1, while 12 passes unchanged.
    ApplyClahe(lum, yPlane, std::max(radius, 1.0f), strength, smoothness);
    Host().SetPreviewProgress(kEqualised);
    // The colour planes go in red, green, blue order (x, g, z), not in their XYZ order; the
    // cleanup frees every plane after writing.
    WriteGainedOutput(out, args, xPlane, gPlane, zPlane, yPlane, lum, nullptr, vivid, gamma, [&] {
        for (FloatPlane* plane : {&xPlane, &yPlane, &zPlane, &gPlane, &lum})
            plane->Free();
    });
    Host().SetPreviewProgress(kDone);
}

void CToneMapEngine::MapUltraContrastNatural(std::uint8_t* out, CHdrImage* source, float gamma, float vivid,
                                             float mix, float radius, float strength, float smoothness,
                                             bool curves, bool equalizer, bool hueShift, int filter, bool colorMatch,
                                             float matchStrength, int kelvinIndex)
{
    MapUltraContrastNatural(out, source, gamma, vivid, mix, radius, strength, smoothness,
                            {curves, equalizer, hueShift, filter, colorMatch, matchStrength, kelvinIndex});
}

void CToneMapEngine::MapUltraContrastNatural(std::uint8_t* out, CHdrImage* source, float gamma, float vivid,
                                             float /*mix*/, float radius, float strength, float smoothness,
                                             const FinishingArgs& args)
{
    if (!out || !source || !source->HasData())
        return;
    const int width = source->GetWidth();
    const int height = source->GetHeight();
    Host().SetPreviewProgress(kStarted);
    CWaitCursorScope wait(Host());
    // Unlike the mixed path, the library rendering is always produced here, and no XYZ decode
    // takes place.
    std::unique_ptr<std::uint8_t[]> library = LibraryRendering(*source, 1.0f);
    FloatPlane lum, equalised;
    AllocateWorkPlanes({&lum, &equalised}, width, height);
    // No ceiling equalisation runs here; the checkpoint only marks the planes as ready.
    Host().SetPreviewProgress(kCeilingEqualised);
    ParallelForWithPulse(0, height, std::size_t(width), [&](int row) {
        const std::uint8_t* lib = library.get() + std::size_t(row) * std::size_t(width) * 3;
        float* lr = lum.Row(row);
        for (int x = 0; x < width; ++x)
            lr[x] = 0.299f * lib[3 * x] + 0.587f * lib[3 * x + 1] + 0.114f * lib[3 * x + 2];
    });
    Host().SetPreviewProgress(kColoursMixed);
    ApplyClahe(lum, equalised, std::max(radius, 1.0f), strength, smoothness);
    Host().SetPreviewProgress(kEqualised);
    const auto rowColours = [&](int row, float* rgb) {
        const std::uint8_t* lib = library.get() + std::size_t(row) * std::size_t(width) * 3;
        const float* normalised = lum.Row(row);
        const float* eq = equalised.Row(row);
        for (int x = 0; x < width; ++x) {
            // The gain comes from comparing each pixel's equalised luminance with its own library
            // luminance.
            const float gain = LocalContrastGain(eq[x], normalised[x], nullptr);
            for (int i = 0; i < 3; ++i)
                rgb[3 * x + i] = gain * float(lib[3 * x + i]) / 255.0f;
        }
        // Vivid and gamma are applied per row after the gain, on the 0..1 colours.
        ShapeFinishedRow(rgb, width, vivid, gamma);
    };
    WriteFinishedOutput(out, width, height, args, rowColours, [&] {
        // The library buffer is released together with both planes once the output is written.
        library.reset();
        lum.Free();
        equalised.Free();
    });
    Host().SetPreviewProgress(kDone);
}
