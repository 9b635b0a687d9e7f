// The thumbnails of the filter and Kelvin pickers: the reference thumbnail with one choice
// applied, through the same colour chain as the preview refresh.

#include "tonemap/engine/ToneMapEngine.h"

#include <cstring>

#include "tonemap/engine/filters/FilterTable.h"
#include "tonemap/engine/finishing/FinishingMath.h"
#include "tonemap/engine/finishing/ColorMatchProfile.h"

namespace {
// Both images must already hold pixels of the same size; the width*height*3 bytes are copied as
// one block.
bool CopyPixels(const CBitmapImage& source, CBitmapImage& target)
{
    if (!source.HasPixels() || !target.HasPixels() || source.GetWidth() != target.GetWidth() ||
        source.GetHeight() != target.GetHeight())
        return false;
    std::memcpy(target.GetPixels(), source.GetPixels(), std::size_t(source.GetWidth()) * source.GetHeight() * 3);
    return true;
}
}  // namespace

// Renders one filter choice onto target: a copy of source, taken through matching, the colour
// chain, Orton, and the radial and sketch filters. Noise reduction, clarity and de-haze are left
// out. Null 16-bit pointers keep the result picture untouched.
void CToneMapEngine::RenderFilterThumbnail(const CBitmapImage& source, CBitmapImage& target, int filter)
{
    if (!CopyPixels(source, target))
        return;
    const int width = target.GetWidth();
    const int height = target.GetHeight();
    std::uint8_t* pixels = target.GetPixels();
    // Matching runs first and without its grey step: the B/W grey comes from the colour chain.
    const int colorMatch = m_bColorMatch;
    // With the flag cleared, ApplyColorMatch passes filter 0, so matching runs without its grey
    // step.
    m_bColorMatch = 0;
    if (colorMatch)
        ApplyColorMatch(pixels, width, height, MatchStrength());
    filter = NormalizedFilter(filter);
    FinishingArgs args;
    args.kelvinIndex = m_nKelvinIndex;
    // Prepares the colour operations for the current Kelvin row before the per-pixel loop uses
    // them.
    PrepareColorOperations(args);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = pixels + std::size_t(y) * std::size_t(width) * 3;
        for (int x = 0; x < width; ++x, p += 3) {
            float r = p[0], g = p[1], b = p[2];
            ApplyColorOperations(&r, &g, &b, m_bCurves, m_bEqualizer, m_bHueShift, filter, m_nKelvinIndex, x, y, width,
                                 height);
            p[0] = StoreByte(r);
            p[1] = StoreByte(g);
            p[2] = StoreByte(b);
        }
    }
    ApplyOrton(pixels, width, height, filter);
    ApplyRadialFilter(pixels, width, height, filter, nullptr);
    ApplySketchFilter(pixels, width, height, filter, nullptr);
    // No return lies between clearing and this line, so the engine's match flag is always
    // restored.
    m_bColorMatch = colorMatch;
}

// kelvinIndex is 1-based, mapping to table row kelvinIndex - 1. An index out of range still leaves
// target holding the plain copy, because the copy runs before the index test.
void CToneMapEngine::RenderKelvinThumbnail(const CBitmapImage& source, CBitmapImage& target, int kelvinIndex)
{
    if (!CopyPixels(source, target) || kelvinIndex < 1 || kelvinIndex > kKelvinRowCount)
        return;
    const int row = kelvinIndex - 1;
    m_kelvin.Prepare(row);
    std::uint8_t* p = target.GetPixels();
    const std::size_t count = std::size_t(target.GetWidth()) * target.GetHeight();
    for (std::size_t i = 0; i < count; ++i, p += 3) {
        float r = p[0], g = p[1], b = p[2];
        m_kelvin.Apply(&r, &g, &b, row);
        p[0] = StoreByte(r);
        p[1] = StoreByte(g);
        p[2] = StoreByte(b);
    }
}

// Both images are freed first, so on any failure neither holds pixels. The work image is a 24-bit
// picture of the reference's size, and Create succeeds when it returns 0.
bool CToneMapEngine::MakePickerReference(CBitmapImage& reference, CBitmapImage& work) const
{
    reference.Free();
    work.Free();
    if (!m_result.HasPixels() || !MakeReferenceThumbnail(m_result, reference))
        return false;
    return work.Create(reference.GetWidth(), reference.GetHeight(), 24) == 0;
}
