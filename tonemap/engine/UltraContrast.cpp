// Method 1, "Ultra-Contrast": a global equalisation of the linear luminance with a ceiling,
// mixed with the histogram library's rendering by "Natural/Saturated", then local contrast
// from the adaptive equalisation applied as a per-pixel gain. At "Natural/Saturated" 0 the
// library's rendering alone gets the local contrast.

#include <algorithm>

#include "image/FloatPlane.h"
#include "tonemap/engine/CeilingEqualisation.h"
#include "tonemap/engine/Clahe.h"
#include "tonemap/engine/ColorMath.h"
#include "tonemap/engine/LargeAllocation.h"
#include "tonemap/engine/OperatorSteps.h"
#include "tonemap/engine/RadianceDecode.h"
#include "tonemap/engine/ToneMapEngine.h"

namespace {

}  // namespace

// Unless mix is exactly 0, decodes the source to XYZ with a scale of 179 and builds a ceiling
// equalisation from Y. It rescales each pixel's XYZ by the equalised-to-original Y ratio and
// converts to RGB, blends in the library rendering by 1 - mix, and computes a 0..255 luminance.
// That luminance goes through CLAHE, the resulting gain is applied per pixel, and FinishPixel
// writes the 8-bit output (plus 16-bit when requested) before the finishing tail runs.
void CToneMapEngine::MapUltraContrast(std::uint8_t* out, CHdrImage* source, float gamma, float vivid, float mix,
                                      float radius, float strength, float smoothness, bool curves, bool equalizer,
                                      bool hueShift, int filter, bool colorMatch, float matchStrength, int kelvinIndex)
{
    // Only an exact 0 takes the natural path; at 1 or above the library rendering is never made,
    // so no blend happens.
    if (mix == 0.0f) {
        MapUltraContrastNatural(out, source, gamma, vivid, mix, radius, strength, smoothness, curves, equalizer,
                                hueShift, filter, colorMatch, matchStrength, kelvinIndex);
        return;
    }
    if (!out || !source || !source->HasData())
        return;
    const int width = source->GetWidth();
    const int height = source->GetHeight();
    Host().SetPreviewProgress(0);
    // The library's rendering is mixed in below 1 only; it reads the source without the 179.
    std::unique_ptr<std::uint8_t[]> library;
    if (mix < 1.0f)
        library = LibraryRendering(*source, 1.0f);
    Host().SetPreviewProgress(10);
    FloatPlane xPlane, yPlane, zPlane, gPlane, lum;
    // The Y plane later receives the CLAHE output, so it holds the scene luminance only until
    // ApplyClahe runs.
    AllocateWorkPlanes({&xPlane, &yPlane, &zPlane, &gPlane, &lum}, width, height);
    Host().SetPreviewProgress(15);
    CWaitCursorScope wait(Host());

    DecodeToXyz(*source, xPlane, yPlane, zPlane, 179.0f);
    Host().SetPreviewProgress(20);
    const CCeilingEqualisation equalisation(yPlane);
    Host().SetPreviewProgress(45);

    // From here X, G and Z hold red, green and blue; Y keeps the scene luminance.
    const float keep = 1.0f - mix;
#pragma omp parallel for schedule(dynamic, 16)
    for (int row = 0; row < height; ++row) {
        float* xr = xPlane.Row(row);
        const float* yr = yPlane.Row(row);
        float* zr = zPlane.Row(row);
        float* gr = gPlane.Row(row);
        float* lr = lum.Row(row);
        const std::uint8_t* lib = library ? library.get() + std::size_t(row) * std::size_t(width) * 3 : nullptr;
        for (int i = 0; i < width; ++i) {
            float r = 0.0f, g = 0.0f, b = 0.0f;
            // A black pixel has no scale factor (0 / 0): its equalised colour is black.
            if (yr[i] != 0.0f) {
                // Scaling X, Y and Z by one factor changes only the brightness: Y = 2 equalised to
                // 0.5 gives s = 0.25 for all three.
                const float s = equalisation.Map(yr[i]) / yr[i];
                ApplyColorMatrix(xr[i] * s, yr[i] * s, zr[i] * s, &r, &g, &b, kXyzToRgb);
            }
            if (lib) {
                // The library bytes are brought to 0..1 before mixing; with mix 0.3, a library
                // byte of 255 contributes 0.7 and the equalised value 0.3 x r.
                r = keep * float(lib[3 * i]) / 255.0f + mix * r;
                g = keep * float(lib[3 * i + 1]) / 255.0f + mix * g;
                b = keep * float(lib[3 * i + 2]) / 255.0f + mix * b;
            }
            xr[i] = r;
            gr[i] = g;
            zr[i] = b;
            // These are 0.299, 0.587 and 0.114 multiplied by 255, so 0..1 RGB gives a luminance on
            // a 0..255 scale.
            lr[i] = 76.245f * r + 149.685f * g + 29.07f * b;
        }
    }
    // The library rendering is no longer read after the blend, so it is released before CLAHE.
    library.reset();
    Host().SetPreviewProgress(50);
    // CLAHE reads lum and writes the equalised luminance into yPlane; a radius below 1 is raised
    // to 1.
    ApplyClahe(lum, yPlane, std::max(radius, 1.0f), strength, smoothness);
    Host().SetPreviewProgress(90);
    // Must run before the loop because out16 is taken from m_pResult16.
    PrepareResult16(width, height);

    const FinishingArgs args{curves, equalizer, hueShift, filter, colorMatch, matchStrength, kelvinIndex};
    PrepareColorOperations(args);
    std::uint16_t* out16 = m_bWant16Bit ? m_pResult16.get() : nullptr;
#pragma omp parallel for schedule(dynamic, 16)
    for (int row = 0; row < height; ++row) {
        const float* rr = xPlane.Row(row);
        const float* gr = gPlane.Row(row);
        const float* br = zPlane.Row(row);
        const float* equalised = yPlane.Row(row);
        const float* normalised = lum.Row(row);
        for (int x = 0; x < width; ++x) {
            float cr = 0.0f, cg = 0.0f, cb = 0.0f;
            // A normalised luminance of 0 has no defined gain (0 / 0): the pixel is black.
            if (normalised[x] != 0.0f) {
                // Gain is the equalised luminance over the blended one: 120 over 100 gives 1.2,
                // which brightens all three channels equally and keeps their ratios.
                const float gain = equalised[x] / normalised[x];
                cr = gain * rr[x];
                cg = gain * gr[x];
                cb = gain * br[x];
            }
            const std::size_t index = (std::size_t(row) * std::size_t(width) + std::size_t(x)) * 3;
            FinishPixel(cr, cg, cb, vivid, gamma, args, x, row, width, height, out + index,
                        out16 ? out16 + index : nullptr);
        }
    }
    // The work planes are freed before the finishing tail.
    for (FloatPlane* plane : {&xPlane, &yPlane, &zPlane, &gPlane, &lum})
        plane->Free();
    FinishingArgs tailArgs = args;
    tailArgs.matchStrength = MatchStrength();  // the tail reads its slider, not the argument
    ApplyFinishingTail(out, width, height, tailArgs);
    Host().SetPreviewProgress(100);
}

// Used when mix is 0, so mix is ignored. The luminance comes straight from the library rendering,
// using the same weights on 0..255 bytes. CLAHE equalises it, and the gain is applied to the
// library colour scaled to 0..1.
void CToneMapEngine::MapUltraContrastNatural(std::uint8_t* out, CHdrImage* source, float gamma, float vivid,
                                             float /*mix*/, float radius, float strength, float smoothness,
                                             bool curves, bool equalizer, bool hueShift, int filter, bool colorMatch,
                                             float matchStrength, int kelvinIndex)
{
    if (!out || !source || !source->HasData())
        return;
    const int width = source->GetWidth();
    const int height = source->GetHeight();
    Host().SetPreviewProgress(0);
    CWaitCursorScope wait(Host());
    std::unique_ptr<std::uint8_t[]> library = LibraryRendering(*source, 1.0f);
    FloatPlane lum, equalised;
    AllocateWorkPlanes({&lum, &equalised}, width, height);
    Host().SetPreviewProgress(45);
#pragma omp parallel for schedule(dynamic, 16)
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* lib = library.get() + std::size_t(row) * std::size_t(width) * 3;
        float* lr = lum.Row(row);
        for (int x = 0; x < width; ++x)
            lr[x] = 0.299f * lib[3 * x] + 0.587f * lib[3 * x + 1] + 0.114f * lib[3 * x + 2];
    }
    Host().SetPreviewProgress(50);
    ApplyClahe(lum, equalised, std::max(radius, 1.0f), strength, smoothness);
    PrepareResult16(width, height);
    Host().SetPreviewProgress(90);

    const FinishingArgs args{curves, equalizer, hueShift, filter, colorMatch, matchStrength, kelvinIndex};
    PrepareColorOperations(args);
    std::uint16_t* out16 = m_bWant16Bit ? m_pResult16.get() : nullptr;
#pragma omp parallel for schedule(dynamic, 16)
    for (int row = 0; row < height; ++row) {
        const std::size_t rowStart = std::size_t(row) * std::size_t(width);
        const std::uint8_t* lib = library.get() + rowStart * 3;
        const float* normalised = lum.Row(row);
        const float* eq = equalised.Row(row);
        for (int x = 0; x < width; ++x) {
            // A normalised luminance of 0 has no defined gain (0 / 0): the pixel is black.
            const float gain = normalised[x] != 0.0f ? eq[x] / normalised[x] : 0.0f;
            const std::size_t index = (rowStart + std::size_t(x)) * 3;
            // Dividing the bytes by 255 gives FinishPixel the same 0..1 scale as the mixed path.
            FinishPixel(gain * float(lib[3 * x]) / 255.0f, gain * float(lib[3 * x + 1]) / 255.0f,
                        gain * float(lib[3 * x + 2]) / 255.0f, vivid, gamma, args, x, row, width, height, out + index,
                        out16 ? out16 + index : nullptr);
        }
    }
    // Everything FinishPixel needed is released before the finishing tail, which works on out
    // alone.
    library.reset();
    lum.Free();
    equalised.Free();
    FinishingArgs tailArgs = args;
    tailArgs.matchStrength = MatchStrength();
    ApplyFinishingTail(out, width, height, tailArgs);
    Host().SetPreviewProgress(100);
}
