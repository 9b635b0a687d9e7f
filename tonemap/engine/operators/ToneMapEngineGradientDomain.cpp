// Method -1, the gradient-domain operator: the luminance is compressed in the gradient domain
// and the colours follow it through their ratios to the luminance in XYZ, then the finishing
// chain (without colour temperature and without vivid colours).

#include <cmath>

#include "image/FloatPlane.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/kernels/ColorMath.h"
#include "tonemap/engine/kernels/GradientDomainCompression.h"
#include "tonemap/engine/kernels/LargeAllocation.h"
#include "tonemap/engine/kernels/RadianceDecode.h"
#include "tonemap/engine/operators/OperatorSteps.h"

namespace {

// A channel's ratio to the luminance, raised to the saturation exponent. pow(r, 1) is r, so
// the default saturation skips the call (two per pixel).
float SaturatedRatio(float channel, float luminance, float saturation)
{
    const float ratio = channel / luminance;
    return saturation == 1.0f ? ratio : std::pow(ratio, saturation);
}

}  // namespace

void CToneMapEngine::SolveGradientDomain(const FloatPlane& luminance, FloatPlane& out, float alphaFactor, float beta)
{
    IToneMapHost& host = Host();
    CompressGradientDomain(luminance, out, alphaFactor, beta, [&host](int percent) { host.SetPreviewProgress(percent); });
}

void CToneMapEngine::MapGradientDomain(std::uint8_t* out, const CHdrImage& source, float alphaFactor, float beta,
                                       float saturation, float gamma, bool curves, bool equalizer, bool hueShift,
                                       int filter, bool colorMatch, float matchStrength)
{
    if (!out || !source.HasData())
        return;
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    FloatPlane x, y, z, compressed;
    AllocateWorkPlanes({&x, &y, &z}, width, height);
    Host().SetPreviewProgress(0);
    CWaitCursorScope wait(Host());
    DecodeToXyz(source, x, y, z, 1.0f);

    AllocateWorkPlanes({&compressed}, width, height);
    SolveGradientDomain(y, compressed, alphaFactor, beta);
    Host().SetPreviewProgress(99);
    const FinishingArgs args{curves, equalizer, hueShift, filter, colorMatch, matchStrength, 0};
    std::uint16_t* out16 = BeginFinishing(args, width, height);
#pragma omp parallel for schedule(dynamic, 16)
    for (int row = 0; row < height; ++row) {
        const float* xr = x.Row(row);
        const float* yr = y.Row(row);
        const float* zr = z.Row(row);
        const float* lr = compressed.Row(row);
        for (int i = 0; i < width; ++i) {
            float r = 0.0f, g = 0.0f, b = 0.0f;
            // A black pixel has no colour ratios: it stays black.
            if (yr[i] > 0.0f) {
                const float lout = lr[i];
                ApplyColorMatrix(SaturatedRatio(xr[i], yr[i], saturation) * lout, lout,
                                 SaturatedRatio(zr[i], yr[i], saturation) * lout, &r, &g, &b, kXyzToRgb);
            }
            const std::size_t index = (std::size_t(row) * std::size_t(width) + std::size_t(i)) * 3;
            FinishPixel(r, g, b, 0.0f, gamma, args, i, row, width, height, out + index,
                        out16 ? out16 + index : nullptr);
        }
    }
    for (FloatPlane* plane : {&x, &y, &z, &compressed})
        plane->Free();

    ApplyFinishingTail(out, width, height, args);
    Host().SetPreviewProgress(100);
}
