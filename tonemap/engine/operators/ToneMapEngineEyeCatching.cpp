// Method 0, "Eye Catching": a global photoreceptor curve, then local contrast from the
// adaptive equalisation of the luminance applied to the colours as a per-pixel gain,
// optionally limited by the Light Mask.

#include <algorithm>
#include <memory>
#include <vector>

#include "image/FloatPlane.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/kernels/Clahe.h"
#include "tonemap/engine/kernels/ColorMath.h"
#include "tonemap/engine/kernels/GlobalCurve.h"
#include "tonemap/engine/kernels/LargeAllocation.h"
#include "tonemap/engine/kernels/LightMask.h"
#include "tonemap/engine/kernels/LocalContrastGain.h"
#include "tonemap/engine/kernels/RadianceDecode.h"
#include "tonemap/engine/operators/OperatorSteps.h"

void CToneMapEngine::MapEyeCatching(std::uint8_t* out, CHdrImage* source, float brightness, float mix, float vivid,
                                    float radius, float strength, float smoothness, float gamma, bool curves,
                                    bool equalizer, bool hueShift, int filter, bool colorMatch, float matchStrength,
                                    int kelvinIndex)
{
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
    ApplyGlobalCurve(r, g, b, y, brightness, mix);
    Host().SetPreviewProgress(30);

    const bool useMask = m_bLightMask && m_pLightMaskLut;
    std::vector<std::uint8_t> mask;
    if (useMask) {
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
            lr[x] = 76.245f * rr[x] + 149.685f * gr[x] + 29.07f * br[x];
            if (useMask) {
                const int index = LightMaskIndex(maskChannel, lr[x], rr[x] * 255.0f, gr[x] * 255.0f, br[x] * 255.0f);
                mask[std::size_t(row) * std::size_t(width) + std::size_t(x)] = LightMaskByte(maskCurve[index]);
            }
        }
    }
    Host().SetPreviewProgress(40);
    if (useMask)
        BlurLightMask(mask.data(), width, height, m_fLightMaskBlur, RadiusScale(width));

    Host().SetPreviewProgress(50);
    ApplyClahe(lum, y, std::max(radius, 1.0f), strength, smoothness);
    Host().SetPreviewProgress(90);
    const FinishingArgs args{curves, equalizer, hueShift, filter, colorMatch, matchStrength, kelvinIndex};
    std::uint16_t* out16 = BeginFinishing(args, width, height);
    ForEachGainedPixel(r, g, b, y, lum, useMask ? mask.data() : nullptr,
                       [&](float cr, float cg, float cb, int x, int row, std::size_t pixel) {
                           FinishPixel(cr, cg, cb, vivid, gamma, args, x, row, width, height, out + 3 * pixel,
                                       out16 ? out16 + 3 * pixel : nullptr);
                       });
    for (FloatPlane* plane : {&r, &g, &b, &y, &lum})
        plane->Free();
    mask.clear();
    mask.shrink_to_fit();

    ApplyFinishingTail(out, width, height, args);
    Host().SetPreviewProgress(100);
}
