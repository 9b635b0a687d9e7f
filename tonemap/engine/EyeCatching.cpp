// Method 0, "Eye Catching": a global photoreceptor curve, then local contrast from the
// adaptive equalisation of the luminance applied to the colours as a per-pixel gain,
// optionally limited by the Light Mask.

#include <algorithm>
#include <memory>
#include <vector>

#include "image/FloatPlane.h"
#include "image/ImageFilters.h"
#include "tonemap/engine/Clahe.h"
#include "tonemap/engine/ColorMath.h"
#include "tonemap/engine/GlobalCurve.h"
#include "tonemap/engine/LargeAllocation.h"
#include "tonemap/engine/OperatorSteps.h"
#include "tonemap/engine/RadianceDecode.h"
#include "tonemap/engine/ToneMapEngine.h"

namespace {

// Index into the Light Mask curve: the luminance, or one channel, on 0..255.
int MaskIndex(int channel, float lum, float r, float g, float b)
{
    float v;
    // Channel 0 is the luminance, already on 0..255; channels 1 to 3 scale a 0..1 colour by 255.
    // NaN and non-positive values give 0 and values of 255 or more give 255, so the index stays
    // within 0..255.
    switch (channel) {
    case 0: v = lum; break;
    case 1: v = r * 255.0f; break;
    case 2: v = g * 255.0f; break;
    case 3: v = b * 255.0f; break;
    default: return 0;  // -1, limited to 0
    }
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : int(v);
}

std::uint8_t MaskValue(float curveValue)
{
    // The curve output is clamped the same way: NaN or non-positive gives 0, 255 and above gives
    // 255, and values in between are truncated.
    if (!(curveValue > 0.0f))
        return 0;
    return curveValue >= 255.0f ? 255 : std::uint8_t(int(curveValue));
}

}  // namespace

void CToneMapEngine::MapEyeCatching(std::uint8_t* out, CHdrImage* source, float brightness, float mix, float vivid,
                                    float radius, float strength, float smoothness, float gamma, bool curves,
                                    bool equalizer, bool hueShift, int filter, bool colorMatch, float matchStrength,
                                    int kelvinIndex)
{
    // Missing buffers or an empty image leave out untouched.
    if (!out || !source || !source->HasData())
        return;
    const int width = source->GetWidth();
    const int height = source->GetHeight();
    Host().SetPreviewProgress(0);
    FloatPlane r, g, b, y, lum;
    AllocateWorkPlanes({&r, &g, &b, &y, &lum}, width, height);
    Host().SetPreviewProgress(10);
    CWaitCursorScope wait(Host());

    DecodeWithLuminance(*source, r, g, b, y);
    Host().SetPreviewProgress(20);
    ApplyGlobalCurve(r, g, b, y, brightness, mix, &lum);  // lum is free until the light step
    Host().SetPreviewProgress(30);

    // The mask needs both the option and a curve, because maskCurve is indexed in the loop below.
    const bool useMask = m_bLightMask && m_pLightMaskLut;
    std::vector<std::uint8_t> mask;
    if (useMask) {
        // One byte per pixel, row-major, filled in the same loop that computes the luminance.
        mask.resize(std::size_t(width) * std::size_t(height));
        PreferHugePages(mask.data(), mask.size());
    }
    const float* maskCurve = m_pLightMaskLut.get();
    const int maskChannel = m_nLightMaskChannel;
#pragma omp parallel for schedule(dynamic, 16)
    for (int row = 0; row < height; ++row) {
        const float* rr = r.Row(row);
        const float* gr = g.Row(row);
        const float* br = b.Row(row);
        float* lr = lum.Row(row);
        for (int x = 0; x < width; ++x) {
            // The weights are 0.299, 0.587 and 0.114 times 255, so display values in 0..1 give a
            // luminance on 0..255, the range MaskIndex expects.
            lr[x] = 76.245f * rr[x] + 149.685f * gr[x] + 29.07f * br[x];
            if (useMask) {
                const int index = MaskIndex(maskChannel, lr[x], rr[x], gr[x], br[x]);
                mask[std::size_t(row) * std::size_t(width) + std::size_t(x)] = MaskValue(maskCurve[index]);
            }
        }
    }
    Host().SetPreviewProgress(40);
    // The blur may come from a settings file: kept to its slider's range, 0..20.
    const float blur = m_fLightMaskBlur > 0.0f ? std::min(m_fLightMaskBlur, 20.0f) : 0.0f;
    // The blur size is multiplied by RadiusScale(width) before the byte mask is blurred in place.
    if (useMask && blur > 0.0f)
        CImageFilters::GaussBlurPlane(mask.data(), width, height, double(blur * RadiusScale(width)));

    Host().SetPreviewProgress(50);
    // Afterwards y is read as the equalised luminance and lum as the luminance before
    // equalisation; the radius passed is never below 1.
    ApplyClahe(lum, y, std::max(radius, 1.0f), strength, smoothness);
    Host().SetPreviewProgress(90);
    PrepareResult16(width, height);

    const FinishingArgs args{curves, equalizer, hueShift, filter, colorMatch, matchStrength, kelvinIndex};
    PrepareColorOperations(args);
    // out16 stays null unless a 16-bit result is wanted, and FinishPixel then gets null for it.
    std::uint16_t* out16 = m_bWant16Bit ? m_pResult16.get() : nullptr;
#pragma omp parallel for schedule(dynamic, 16)
    for (int row = 0; row < height; ++row) {
        const float* rr = r.Row(row);
        const float* gr = g.Row(row);
        const float* br = b.Row(row);
        const float* equalised = y.Row(row);
        const float* normalised = lum.Row(row);
        const std::size_t rowStart = std::size_t(row) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            float cr = 0.0f, cg = 0.0f, cb = 0.0f;
            // A pixel whose normalised luminance is 0 has no defined gain (0 / 0): it is black.
            if (normalised[x] != 0.0f) {
                // The gain is the ratio of the equalised luminance to the earlier one, so 120 / 80
                // gives 1.5.
                float gain = equalised[x] / normalised[x];
                if (useMask) {
                    const float m = float(mask[rowStart + std::size_t(x)]) / 255.0f;
                    // m = 1 keeps the full gain and m = 0 gives a gain of 1, which means no local
                    // contrast; m = 0.5 with a gain of 1.5 gives 1.25.
                    gain = m * gain + (1.0f - m);
                }
                cr = gain * rr[x];
                cg = gain * gr[x];
                cb = gain * br[x];
            }
            // Three interleaved values per pixel, with no padding between rows, in both the 8-bit
            // and 16-bit buffers.
            const std::size_t index = (rowStart + std::size_t(x)) * 3;
            FinishPixel(cr, cg, cb, vivid, gamma, args, x, row, width, height, out + index,
                        out16 ? out16 + index : nullptr);
        }
    }
    // The work planes and the mask are freed before the finishing tail runs on out.
    for (FloatPlane* plane : {&r, &g, &b, &y, &lum})
        plane->Free();
    mask.clear();
    mask.shrink_to_fit();

    // The tail reads the match strength from its slider; the argument is not used here.
    FinishingArgs tailArgs = args;
    tailArgs.matchStrength = MatchStrength();
    ApplyFinishingTail(out, width, height, tailArgs);
    Host().SetPreviewProgress(100);
}
