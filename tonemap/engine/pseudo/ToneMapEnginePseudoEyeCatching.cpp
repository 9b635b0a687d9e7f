// Eye Catching on one ordinary photograph: the adaptive equalisation of its luminance gives
// each pixel a gain, optionally limited by the Light Mask; then vivid colours, gamma, a blend
// towards the screen curve for brightness and a pull towards grey for saturation.

#include <algorithm>
#include <cmath>
#include <vector>

#include "image/FloatPlane.h"
#include "platform/base/SizeLimits.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/finishing/FinishedOutput.h"
#include "tonemap/engine/finishing/FinishingMath.h"
#include "tonemap/engine/kernels/Clahe.h"
#include "platform/base/HugePages.h"
#include "tonemap/engine/kernels/LightMask.h"
#include "tonemap/engine/kernels/LocalContrastGain.h"
#include "tonemap/engine/operators/OperatorSteps.h"
#include "tonemap/engine/pseudo/PseudoSourceRows.h"

namespace {

// Per-render settings that ShapePixel reads for every pixel; built once before the rows are
// written.
struct PseudoLook {
    // Vivid amount for ShapeFinishedColour; a pixel that linear vivid skips gets 0 instead.
    float vivid;
    bool hyperVivid;
    float gamma;
    // Weight of the screen curve: 0 keeps the colour, 1 gives the full screen value.
    float brightness;
    // Below 1 pulls the channels towards their mean; 1 or more leaves them alone.
    float saturation;
};

// Luminance on 0..255 into y and, when mask is given, the mask byte of every pixel.
void ReadLuminanceAndMask(const CPseudoSourceRows& source, FloatPlane& y, std::uint8_t* mask, const float* maskCurve,
                          int maskChannel)
{
    const int width = source.Width();
    const int height = source.Height();
#pragma omp parallel
    {
        // Each thread owns one scratch buffer split into three planes, so rows can be read in
        // parallel without sharing.
        std::vector<float> levels(std::size_t(width) * 3);
        float* r = levels.data();
        float* g = r + width;
        float* b = g + width;
#pragma omp for schedule(dynamic, 16)
        for (int row = 0; row < height; ++row) {
            source.LevelsRow(row, r, g, b);
            float* yr = y.Row(row);
            // The mask is one byte per pixel, row-major, so a row starts at row * width.
            std::uint8_t* mr = mask ? mask + std::size_t(row) * std::size_t(width) : nullptr;
            for (int x = 0; x < width; ++x) {
                // Rec. 601 weights computed in double; levels 255, 0, 0 give 76.245.
                yr[x] = float(0.299 * double(r[x]) + 0.587 * double(g[x]) + 0.114 * double(b[x]));
                if (mr)
                    mr[x] = LightMaskByte(maskCurve[LightMaskIndex(maskChannel, yr[x], r[x], g[x], b[x])]);
            }
        }
    }
}

// Vivid colours and gamma on 0..1, then brightness and saturation on 0..255. Linear vivid
// leaves a pixel alone unless every channel is above 0.
void ShapePixel(float* c, const PseudoLook& look)
{
    // Hyper vivid always applies. Otherwise a pixel with any channel at 0 or below, such as (0.5,
    // 0.0, 0.2), gets vivid 0 but still gets gamma.
    const bool vividApplies = look.hyperVivid || (c[0] > 0.0f && c[1] > 0.0f && c[2] > 0.0f);
    CToneMapEngine::ShapeFinishedColour(c, vividApplies ? look.vivid : 0.0f, look.hyperVivid, look.gamma);
    for (int i = 0; i < 3; ++i) {
        // Screen curve on 0..255: c = 100 gives 255 - 155 * 155 / 255 ≈ 160.8, and brightness 0.5
        // then gives about 130.4.
        const float screen = 255.0f - (255.0f - c[i]) * (255.0f - c[i]) / 255.0f;
        c[i] = look.brightness * screen + (1.0f - look.brightness) * c[i];
    }
    // Saturation of 1 or more skips the pull towards grey entirely.
    if (look.saturation < 1.0f) {
        const float mean = (c[0] + c[1] + c[2]) / 3.0f;
        for (int i = 0; i < 3; ++i)
            c[i] = look.saturation * c[i] + (1.0f - look.saturation) * mean;
    }
}

// Checkpoints of the preview strip.
enum Progress : int {
    // Percentages passed to SetPreviewProgress, in the order the steps run.
    kStarted = 0,
    kPlanesReady = 20,
    kLuminanceRead = 40,
    kMaskBlurred = 50,
    kEqualised = 90,
    kDone = 100,
};

// The number of tiles per side: the radius truncated, at least 1.
float TileCount(float radius)
{
    // Radius 0.5 gives 1 tile and 7.9 gives 7; values above 65535 are clamped before truncating.
    return radius >= 1.0f ? std::trunc(std::min(radius, 65535.0f)) : 1.0f;
}

}  // namespace

void CToneMapEngine::MapPseudoEyeCatching8(std::uint8_t* rgb, int width, int height, float brightness,
                                           float saturation, float vivid, float radius, float strength,
                                           float smoothness, float gamma, bool curves, bool equalizer, bool hueShift,
                                           int filter, bool colorMatch, float matchStrength, int kelvinIndex)
{
    // Nothing is done for a null picture or a size CheckedPixelCount rejects; the picture is then
    // mapped in place.
    if (!rgb || !CheckedPixelCount(width, height))
        return;
    MapPseudoEyeCatchingRows(rgb, CPseudoSourceRows(rgb, width, height), brightness, saturation, vivid, radius,
                             strength, smoothness, gamma,
                             FinishingArgs{curves, equalizer, hueShift, filter, colorMatch, matchStrength, kelvinIndex});
}

void CToneMapEngine::MapPseudoEyeCatching16(std::uint8_t* out, const std::uint16_t* rgb16, int width, int height,
                                            float brightness, float saturation, float vivid, float radius,
                                            float strength, float smoothness, float gamma, bool curves,
                                            bool equalizer, bool hueShift, int filter, bool colorMatch,
                                            float matchStrength, int kelvinIndex)
{
    // The 8-bit result goes to out, while the 16-bit source is only read.
    if (!out || !rgb16 || !CheckedPixelCount(width, height))
        return;
    MapPseudoEyeCatchingRows(out, CPseudoSourceRows(rgb16, width, height), brightness, saturation, vivid, radius,
                             strength, smoothness, gamma,
                             FinishingArgs{curves, equalizer, hueShift, filter, colorMatch, matchStrength, kelvinIndex});
}

// out may be the source itself: each row is read whole before it is written.
void CToneMapEngine::MapPseudoEyeCatchingRows(std::uint8_t* out, const CPseudoSourceRows& source, float brightness,
                                              float saturation, float vivid, float radius, float strength,
                                              float smoothness, float gamma, const FinishingArgs& args)
{
    const int width = source.Width();
    const int height = source.Height();
    Host().SetPreviewProgress(kStarted);
    FloatPlane y, equalised;
    AllocateWorkPlanes({&y, &equalised}, width, height);
    Host().SetPreviewProgress(kPlanesReady);
    // The mask needs both the option and a loaded curve; with either missing, no mask is read or
    // used.
    const bool useMask = m_bLightMask && m_pLightMaskLut;
    std::vector<std::uint8_t> mask;
    if (useMask) {
        mask.resize(std::size_t(width) * std::size_t(height));
        AdviseHugePages(mask.data(), mask.size());
    }
    ReadLuminanceAndMask(source, y, useMask ? mask.data() : nullptr, m_pLightMaskLut.get(), m_nLightMaskChannel);
    Host().SetPreviewProgress(kLuminanceRead);
    if (useMask)
        BlurLightMask(mask.data(), width, height, m_fLightMaskBlur, RadiusScale(width));
    Host().SetPreviewProgress(kMaskBlurred);
    // Equalised from y before any gain is applied; y keeps the original luminance, which the gain
    // compares against.
    ApplyClahe(y, equalised, TileCount(radius), strength, smoothness);
    Host().SetPreviewProgress(kEqualised);
    const std::uint8_t* maskBytes = useMask ? mask.data() : nullptr;
    const PseudoLook look{vivid, m_bHyperVivid == 1, gamma, brightness, saturation};
    // Produces one finished row: colours on 0..1 multiplied by a per-pixel gain from equalised and
    // original luminance, then shaped by the look.
    const auto rowColours = [&](int row, float* rgb) {
        source.PackedColourRow(row, rgb);
        const float* eq = equalised.Row(row);
        const float* normalised = y.Row(row);
        const std::size_t rowStart = std::size_t(row) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            // Null when there is no mask, so LocalContrastGain gets no mask byte for any pixel.
            const std::uint8_t* maskByte = maskBytes ? maskBytes + rowStart + std::size_t(x) : nullptr;
            const float gain = LocalContrastGain(eq[x], normalised[x], maskByte);
            float* c = rgb + 3 * x;
            for (int i = 0; i < 3; ++i)
                c[i] *= gain;
            ShapePixel(c, look);
        }
    };
    // The second lambda frees y, equalised and the mask, which rowColours reads, so it may run
    // only after every row has been produced.
    WriteFinishedOutput(out, width, height, args, rowColours, [&] {
        y.Free();
        equalised.Free();
        mask.clear();
        mask.shrink_to_fit();
    });
    Host().SetPreviewProgress(kDone);
}
