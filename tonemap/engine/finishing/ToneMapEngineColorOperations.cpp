// CToneMapEngine's colour operations, the per-pixel part of the finishing chain: colour
// temperature, curves, equalizer, hue shift, the grey and sepia filters and Manga.

#include <algorithm>
#include <cmath>

#include "image/RgbToHls.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/kernels/ColorMath.h"

namespace {

// Only the filter numbers this file compares directly; the other groups are tested through the
// predicates below.
enum Filter : int {
    FILTER_COLOR = 0,
    FILTER_ORTON = 4,
    FILTER_MANGA = 20,
    FILTER_MANGA_BW = 21,
};

bool IsPlainGrey(int f)
{
    return f == 1 || f == 5 || f == 8 || f == 9;
}
bool IsHeavySky(int f)
{
    return f == 2 || f == 6 || f == 10;
}
bool IsHardLight(int f)
{
    return f == 3 || f == 7 || f == 11;
}
// Filters 8..11 are sepia versions of the plain (8, 9), heavy-sky (10) and hard-light (11) greys.
bool IsSepia(int f)
{
    return f >= 8 && f <= 11;
}

// Truncation toward zero that is defined for every float (NaN gives 0, huge values saturate).
int TruncToInt(float v)
{
    // False only for NaN.
    if (!(v == v))
        return 0;
    if (v >= 1e9f)
        return 1000000000;
    if (v <= -1e9f)
        return -1000000000;
    return int(v);
}

}  // namespace

bool CToneMapEngine::HasColorOperations(const FinishingArgs& args)
{
    // The filter is normalised first, so an out-of-range number that normalises to 0 triggers no
    // colour operations.
    return args.kelvinIndex > 0 || args.curves || args.equalizer || args.hueShift ||
           NormalizedFilter(args.filter) != FILTER_COLOR;
}

void CToneMapEngine::EqualizerAndHueShift(float* r, float* g, float* b, bool equalizer, bool hueShift) const
{
    HlsColor hls = RgbToHls(*r, *g, *b);
    // Greys have no hue: the equalizer and the hue shift leave them alone.
    if (hls.saturation == 0.0f)
        return;
    const float hue = hls.hue;
    if (equalizer) {
        const float e = m_curveEqualizer.LookupLut(hue, 0.0f, 360.0f);
        // Saturation is on a 0..360 scale: an equalizer value of 192 with range 1 adds 0.25 x 360
        // = 90, and 128 changes nothing.
        float s = hls.saturation + float(m_nEqualizerRange) * (e / 256.0f - 0.5f) * 360.0f;
        hls.saturation = std::clamp(s, 0.0f, 360.0f);
    }
    if (hueShift) {
        const float shift = m_curveHueShift.LookupLut(hue, 0.0f, 360.0f);
        // Curve values 0..256 shift the hue by -180..+180 degrees; the result is not wrapped
        // before HlsToRgb.
        hls.hue = hue + (shift / 256.0f - 0.5f) * 360.0f;
    }
    HlsToRgb(hls.hue, hls.lightness, hls.saturation, r, g, b);
}

void CToneMapEngine::GreyFilterStep(float* r, float* g, float* b, int filter) const
{
    const float mixed = m_fBwWeightR * *r + m_fBwWeightG * *g + m_fBwWeightB * *b + 0.001f;
    if (filter == FILTER_ORTON) {
        // The mixer's grey becomes the luma; the chroma stays.
        int luma = TruncToInt(mixed);
        luma = std::min(luma, 255);
        int y = TruncToInt(*r), cb = TruncToInt(*g), cr = TruncToInt(*b);
        RgbToYCbCr(y, cb, cr);
        y = luma;
        YCbCrToRgb(y, cb, cr);
        *r = float(y);
        *g = float(cb);
        *b = float(cr);
        return;
    }
    float v;
    if (IsPlainGrey(filter))
        v = mixed;
    else if (IsHeavySky(filter))
        v = mixed - ((*b - *r) + (*b - *g)) * 0.5f;
    else if (IsHardLight(filter))
        v = mixed - float(TruncToInt(1.6f * (*b - (*r + *g) / 2.0f)));
    else
        return;
    // Only the lower end is clamped; StoreByte and StoreWord saturate the top.
    if (v < 0.0f)
        v = 0.0f;
    *r = *g = *b = v;
    // A grey of 100 becomes (130, 100, 70).
    if (IsSepia(filter)) {
        *r = std::min(*r + 30.0f, 255.0f);
        *b = std::max(*b - 30.0f, 0.0f);
    }
}

void CToneMapEngine::MangaStep(float* r, float* g, float* b, int filter, int x, int y, int width) const
{
    const float lum = (m_fBwWeightR * *r + m_fBwWeightG * *g + m_fBwWeightB * *b) / 255.0f;
    float t = lum <= 0.5f ? lum : 1.0f - lum;
    if (t < 0.0f)
        t = 0.0f;
    // An S-curve around 0.5 (exponent 10/7): luminance 0.25 gives 0.186, so v is 47 and the pixel
    // turns black.
    const float curved = 0.5f * std::pow(2.0f * t, 10.0f / 7.0f);
    const float v = 255.0f * (lum <= 0.5f ? curved : 1.0f - curved);
    if (v < 85.0f) {
        *r = *g = *b = 0.0f;
        return;
    }
    if (v > 170.0f) {
        *r = *g = *b = 255.0f;
        return;
    }
    // Halftone cells grow with width: 1100 wide gives 2-pixel cells; q numbers the four cells of
    // each 2 x 2 block.
    const int cell = std::max(1, width / 550);
    const int q = (x / cell) % 2 + 2 * ((y / cell) % 2);
    // The cells of one diagonal are white; the other two are black for Manga B/W and coloured for
    // Manga.
    if (q == 0 || q == 3) {
        *r = *g = *b = 255.0f;
        return;
    }
    if (filter == FILTER_MANGA_BW) {
        *r = *g = *b = 0.0f;
        return;
    }
    const HlsColor hls = RgbToHls(*r, *g, *b);
    const float saturation = std::min(2.0f * hls.saturation, 360.0f) * float(m_dRow2);
    // Lightness 180 is the middle of the 0..360 scale; saturation is doubled, capped at 360, then
    // scaled by m_dRow2.
    HlsToRgb(hls.hue, 180.0f, saturation, r, g, b);
}

void CToneMapEngine::ApplyColorOperations(float* r, float* g, float* b, bool curves, bool equalizer, bool hueShift,
                                          int filter, int kelvinIndex, int x, int y, int width, int height)
{
    (void)height;
    filter = NormalizedFilter(filter);
    if (kelvinIndex > 0)
        m_kelvin.Apply(r, g, b, kelvinIndex - 1);
    if (curves) {
        *r = m_curveCurves.LookupLut(*r, 0.0f, 255.0f);
        *g = m_curveCurves.LookupLut(*g, 0.0f, 255.0f);
        *b = m_curveCurves.LookupLut(*b, 0.0f, 255.0f);
    }
    if (equalizer || hueShift)
        EqualizerAndHueShift(r, g, b, equalizer, hueShift);
    // With colour match on, the grey and sepia filters are skipped but Manga still runs.
    if (!m_bColorMatch)
        GreyFilterStep(r, g, b, filter);
    if (filter == FILTER_MANGA || filter == FILTER_MANGA_BW)
        MangaStep(r, g, b, filter, x, y, width);
}

void CToneMapEngine::PrepareColorOperations(const FinishingArgs& args)
{
    // Builds the tables before the threads call Apply.
    if (args.kelvinIndex > 0)
        m_kelvin.Prepare(args.kelvinIndex - 1);
}

