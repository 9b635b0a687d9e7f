// Ultra-Contrast on one ordinary photograph: the ceiling equalisation of its linear luminance,
// mixed with the histogram library's rendering by "Natural", then local contrast from the
// adaptive equalisation applied as a per-pixel gain.

#include <memory>
#include <vector>

#include "image/FloatPlane.h"
#include "platform/base/SizeLimits.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/kernels/ColorMath.h"
#include "platform/base/HugePages.h"
#include "tonemap/engine/operators/OperatorSteps.h"
#include "tonemap/engine/pseudo/PseudoSourceRows.h"

namespace {

// The histogram library's rendering of the picture's colours on 0..1.
std::unique_ptr<std::uint8_t[]> PictureLibraryRendering(const CPseudoSourceRows& source)
{
    const int width = source.Width();
    const int height = source.Height();
    const std::size_t count = std::size_t(width) * std::size_t(height);
    std::unique_ptr<float[]> scan(new float[count * 3]);
    AdviseHugePages(scan.get(), count * 3 * sizeof(float));
#pragma omp parallel for schedule(dynamic, 16)
    for (int row = 0; row < height; ++row)
        source.PackedColourRow(row, scan.get() + std::size_t(row) * std::size_t(width) * 3);
    return LibraryRendering(scan.get(), count);
}

// Linear-sRGB colours to X, Y, Z planes.
void ReadXyz(const CPseudoSourceRows& source, FloatPlane& x, FloatPlane& y, FloatPlane& z)
{
    ReadRowsToXyz(source.Width(), source.Height(), x, y, z,
                  [&source](int row, float* r, float* g, float* b) { source.ColourRow(row, r, g, b); });
}

// Checkpoints of the preview strip until Ultra-Contrast's shared steps take over.
enum Progress : int {
    kStarted = 0,
    kLibraryRendered = 10,
    kPlanesReady = 15,
    kRead = 20,
};

}  // namespace

void CToneMapEngine::MapPseudoUltraContrast8(std::uint8_t* rgb, int width, int height, float gamma, float vivid,
                                             float natural, float radius, float strength, float smoothness,
                                             bool curves, bool equalizer, bool hueShift, int filter, bool colorMatch,
                                             float matchStrength, int kelvinIndex)
{
    if (!rgb || !CheckedPixelCount(width, height))
        return;
    MapPseudoUltraContrastRows(rgb, CPseudoSourceRows(rgb, width, height), gamma, vivid, natural, radius, strength,
                               smoothness,
                               FinishingArgs{curves, equalizer, hueShift, filter, colorMatch, matchStrength, kelvinIndex});
}

void CToneMapEngine::MapPseudoUltraContrast16(std::uint8_t* out, const std::uint16_t* rgb16, int width, int height,
                                              float gamma, float vivid, float natural, float radius, float strength,
                                              float smoothness, bool curves, bool equalizer, bool hueShift,
                                              int filter, bool colorMatch, float matchStrength, int kelvinIndex)
{
    if (!out || !rgb16 || !CheckedPixelCount(width, height))
        return;
    MapPseudoUltraContrastRows(out, CPseudoSourceRows(rgb16, width, height), gamma, vivid, natural, radius, strength,
                               smoothness,
                               FinishingArgs{curves, equalizer, hueShift, filter, colorMatch, matchStrength, kelvinIndex});
}

// out may be the source itself: the source is read whole into planes before anything is written.
void CToneMapEngine::MapPseudoUltraContrastRows(std::uint8_t* out, const CPseudoSourceRows& source, float gamma,
                                                float vivid, float natural, float radius, float strength,
                                                float smoothness, const FinishingArgs& args)
{
    const int width = source.Width();
    const int height = source.Height();
    Host().SetPreviewProgress(kStarted);
    // At "Natural" 1 or more the library's rendering would not be mixed in at all.
    std::unique_ptr<std::uint8_t[]> library;
    if (natural < 1.0f)
        library = PictureLibraryRendering(source);
    Host().SetPreviewProgress(kLibraryRendered);
    FloatPlane xPlane, yPlane, zPlane, gPlane, lum;
    AllocateWorkPlanes({&xPlane, &yPlane, &zPlane, &gPlane, &lum}, width, height);
    Host().SetPreviewProgress(kPlanesReady);
    CWaitCursorScope wait(Host());

    ReadXyz(source, xPlane, yPlane, zPlane);
    Host().SetPreviewProgress(kRead);
    MapUltraContrastFromXyz(out, xPlane, yPlane, zPlane, gPlane, lum, std::move(library), gamma, vivid, natural, radius,
                            strength, smoothness, args);
}
