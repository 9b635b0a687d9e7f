// Method -1, the gradient-domain operator: the luminance is compressed in the gradient domain
// and the colours follow it through their ratios to the luminance in XYZ, then the finishing
// chain (without colour temperature and without vivid colours).

#include <cmath>

#include "image/FloatPlane.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/finishing/FinishedOutput.h"
#include "tonemap/engine/kernels/ColorMath.h"
#include "tonemap/engine/kernels/GradientDomainCompression.h"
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

namespace {

// Checkpoints of the preview strip; the solver reports the ones between.
enum Progress : int {
    kStarted = 0,
    kSolved = 99,
    kDone = 100,
};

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
    MapGradientDomain(out, source, alphaFactor, beta, saturation, gamma,
                      {curves, equalizer, hueShift, filter, colorMatch, matchStrength, 0});
}

void CToneMapEngine::MapGradientDomain(std::uint8_t* out, const CHdrImage& source, float alphaFactor, float beta,
                                       float saturation, float gamma, const FinishingArgs& args)
{
    if (!out || !source.HasData())
        return;
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    FloatPlane x, y, z, compressed;
    AllocateWorkPlanes({&x, &y, &z}, width, height);
    Host().SetPreviewProgress(kStarted);
    CWaitCursorScope wait(Host());
    DecodeToXyz(source, x, y, z, 1.0f);

    AllocateWorkPlanes({&compressed}, width, height);
    SolveGradientDomain(y, compressed, alphaFactor, beta);
    Host().SetPreviewProgress(kSolved);
    // The Kelvin choice does not apply to this operator.
    FinishingArgs withoutKelvin = args;
    withoutKelvin.kelvinIndex = 0;
    const auto rowColours = [&](int row, float* rgb) {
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
            rgb[3 * i] = r;
            rgb[3 * i + 1] = g;
            rgb[3 * i + 2] = b;
        }
        ShapeFinishedRow(rgb, width, 0.0f, gamma);
    };
    WriteFinishedOutput(out, width, height, withoutKelvin, rowColours, [&] {
        for (FloatPlane* plane : {&x, &y, &z, &compressed})
            plane->Free();
    });
    Host().SetPreviewProgress(kDone);
}
