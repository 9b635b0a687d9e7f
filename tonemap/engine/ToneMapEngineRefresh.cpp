// The preview refresh: gamma, colour operations, colour match and filters applied to the
// last Quick or 2x Fine result without running the operator again.

#include <array>

#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/finishing/FinishingMath.h"

namespace {

using GammaTable = std::array<std::uint8_t, 256>;

// Builds a 256-entry byte lookup by passing each level through LevelsCurve with full input and
// output ranges and the given gamma, then rounding by +0.5 and clamping to 0..255; a gamma of
// exactly 1 yields the identity table.
GammaTable MakeGammaTable(float gamma)
{
    GammaTable table;
    for (int i = 0; i < 256; ++i) {
        if (gamma == 1.0f) {
            table[i] = std::uint8_t(i);
            continue;
        }
        const double v = LevelsCurve(0, 255, 0, 255, gamma, i / 255.0) * 255.0 + 0.5;
        table[i] = v < 0.0 ? 0 : (v >= 255.0 ? 255 : std::uint8_t(int(v)));
    }
    return table;
}

bool SameSize(const CBitmapImage& a, const CBitmapImage& b)
{
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight();
}

bool HasPixels(const CBitmapImage& image)
{
    return image.GetPixels() && image.GetWidth() > 0 && image.GetHeight() > 0;
}

}  // namespace

// Any of these settings means the preview must be rebuilt pixel by pixel through RefreshPixels;
// when none is set, a plain copy of the result is enough.
bool CToneMapEngine::NeedsColorRefresh(float gamma) const
{
    return gamma != 1.0f || m_bCurves || m_bEqualizer || m_bHueShift || m_nFilter != 0 || m_bColorMatch ||
           m_nKelvinIndex != 0;
}

void CToneMapEngine::RefreshPostProcessing()
{
    if (m_bResultStale) {
        // The last result already holds the colour operations: render a new Quick preview.
        m_bResultStale = 0;
        Host().RenderQuickPreview();
        return;
    }
    // Records that the preview was just filled from the result, so the no-op path below does not
    // copy it a second time.
    bool copied = false;
    if (!HasPixels(m_previewImage)) {
        m_previewImage.CopyFrom(m_result);
        copied = true;
    }
    // The gamma slider stores hundredths: position 115 gives 1.15.
    const float gamma = float(m_nGammaPos / 100.0);
    if (!NeedsColorRefresh(gamma)) {
        if (!copied)
            m_previewImage.CopyFrom(m_result);
        Host().RepaintPreview(false);
        return;
    }
    const GammaTable table = MakeGammaTable(gamma);
    // RefreshPixels takes the width and height from the source and writes the target at that size,
    // so the two buffers must match before it runs.
    if (!SameSize(m_previewImage, m_result))
        m_previewImage.CopyFrom(m_result);
    if (HasPixels(m_result) && HasPixels(m_previewImage))
        RefreshPixels(m_result, m_previewImage, table.data());
    Host().RepaintPreview(false);
}

// Clears the stale flag so a later RefreshPostProcessing reworks this result instead of asking for
// a Quick render; unlike that path, it leaves the target untouched when nothing needs refreshing
// or the sizes differ.
void CToneMapEngine::RefreshFinePreview(const CBitmapImage& source, CBitmapImage& target)
{
    m_bResultStale = 0;
    const float gamma = float(m_nGammaPos / 100.0);
    if (!NeedsColorRefresh(gamma))
        return;
    const GammaTable table = MakeGammaTable(gamma);
    if (!SameSize(source, target) || !HasPixels(source) || !HasPixels(target))
        return;
    RefreshPixels(source, target, table.data());
}

// Both images are read as 3 bytes per pixel with rows packed at width x 3. Gamma and the per-pixel
// colour operations run first, row-parallel. Colour match and the Orton, radial and sketch filters
// then run once over the finished target.
void CToneMapEngine::RefreshPixels(const CBitmapImage& source, CBitmapImage& target, const std::uint8_t* table)
{
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    const bool colorOperations = m_bCurves || m_bEqualizer || m_bHueShift || m_nFilter > 0 || m_nKelvinIndex > 0;
    FinishingArgs args;
    args.kelvinIndex = m_nKelvinIndex;
    PrepareColorOperations(args);
    const std::uint8_t* in = source.GetPixels();
    std::uint8_t* out = target.GetPixels();
    const std::size_t rowBytes = std::size_t(width) * 3;
#pragma omp parallel for schedule(dynamic, 16)
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = in + std::size_t(y) * rowBytes;
        std::uint8_t* d = out + std::size_t(y) * rowBytes;
        for (int x = 0; x < width; ++x, s += 3, d += 3) {
            // With no colour operation on, a pixel is only three table lookups; otherwise the
            // gamma-mapped bytes go through ApplyColorOperations as floats and are stored back
            // with StoreByte.
            if (!colorOperations) {
                d[0] = table[s[0]];
                d[1] = table[s[1]];
                d[2] = table[s[2]];
                continue;
            }
            float r = table[s[0]], g = table[s[1]], b = table[s[2]];
            ApplyColorOperations(&r, &g, &b, m_bCurves, m_bEqualizer, m_bHueShift, m_nFilter, m_nKelvinIndex, x, y,
                                 width, height);
            d[0] = StoreByte(r);
            d[1] = StoreByte(g);
            d[2] = StoreByte(b);
        }
    }
    // Colour match and the filter passes come after the loop because they take the whole target
    // buffer, not one pixel at a time.
    if (m_bColorMatch)
        ApplyColorMatch(out, width, height, MatchStrength());
    const int filter = NormalizedFilter(m_nFilter);
    ApplyOrton(out, width, height, filter);
    ApplyRadialFilter(out, width, height, filter, nullptr);
    ApplySketchFilter(out, width, height, filter, nullptr);
}
