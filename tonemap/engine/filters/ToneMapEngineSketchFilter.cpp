// "Comic" and "Pen && Ink": the picture's dark lines inked over a few flat lightness levels,
// drawn as halftone colour or with the pen texture. The last step of every finishing chain.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "platform/base/DataFolder.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/filters/NormalizeLocalLightness.h"
#include "tonemap/engine/filters/PenInkPattern.h"
#include "tonemap/engine/filters/SketchMath.h"
#include "tonemap/engine/finishing/FinishingMath.h"
#include "tonemap/engine/kernels/DericheGaussian.h"
#include "tonemap/engine/kernels/TwoScaleBlur.h"

namespace {

constexpr int kFilterComic = 22;
constexpr int kFilterPenInk = 25;
// Ratios of a pixel's lightness to its surroundings' below this are inked.
constexpr double kInkRatio = 0.9;

// The texture from its file: a 24-bit BMP of any size; anything else leaves it empty.
void LoadPenInkPattern(CBitmapImage& pattern, const std::string& configuredPath)
{
    const std::string path =
        configuredPath.empty() ? ProgramDataFolderPath() + "/" + kPenInkPatternFile : configuredPath;
    if (DetectFileType(path) != IMAGE_BMP)
        return;
    CBitmapImage loaded;
    if (loaded.Load(path, IMAGE_BMP) != 0 || loaded.GetBits() != 24 || loaded.GetWidth() < 1 ||
        loaded.GetHeight() < 1)
        return;
    pattern.TakePixels(loaded);
}

// How much of a pixel survives the ink, 0..1, from its small and large blurs.
double InkFactor(int small, int large, double dq)
{
    const double r = double(small) / double(large);
    if (r >= kInkRatio)
        return 1.0;
    if (dq == 0.0)
        return 0.0;
    return (dq - std::min(dq, kInkRatio - r)) / dq;
}

// The ink factor each row starts with: a pixel without surroundings (large blur 0) keeps the
// factor of the pixel before it in reading order, 0 at the start.
std::vector<double> RowStartFactors(const std::uint8_t* small, const std::uint8_t* large, int width, int height,
                                    double dq)
{
    std::vector<double> start(std::size_t(height), 0.0);
    double carried = 0.0;
    for (int y = 0; y < height; ++y) {
        start[std::size_t(y)] = carried;
        const std::size_t row = std::size_t(y) * width;
        for (int x = width - 1; x >= 0; --x)
            if (large[row + x] != 0) {
                carried = InkFactor(small[row + x], large[row + x], dq);
                break;
            }
    }
    return start;
}

int ComicLevel(double v)
{
    return v < 70.0 ? 64 : (v <= 170.0 ? 128 : 255);
}

int PenLevel(double v)
{
    return v <= 64.0 ? 0 : (v <= 130.0 ? 64 : (v <= 170.0 ? 128 : 255));
}

void SetGrey(std::uint8_t* p, int v)
{
    p[0] = p[1] = p[2] = std::uint8_t(v);
}

// "Comic": white, or the pixel's own hue at the level's lightness on the halftone cells.
void DrawComicPixel(std::uint8_t* p, double v, int x, int y, int scale, double saturationScale)
{
    const int level = ComicLevel(v);
    const int cell = (x / scale) % 2 + 2 * ((y / scale) % 2);
    if (level == 255 || (level == 128 && cell != 0 && cell != 3)) {
        SetGrey(p, 255);
        return;
    }
    int h = p[0], s = p[1], l = p[2];
    RgbToHsl255(h, s, l);
    s = TruncToByte(std::min(255.0, s / 4.0 + 128.0) * saturationScale);
    l = level;
    HslToRgb255(h, s, l);
    p[0] = std::uint8_t(h), p[1] = std::uint8_t(s), p[2] = std::uint8_t(l);
}

// "Pen && Ink": black, white, or the texture's grey where the level takes it: the crossed
// texture (across) for the dark level, the texture itself (along) for both middle levels.
void DrawPenPixel(std::uint8_t* p, double v, int along, int across)
{
    const int level = PenLevel(v);
    int grey = level == 0 ? 0 : 255;
    if (across < 200 && level == 64)
        grey = across;
    if (along < 200 && (level == 64 || level == 128))
        grey = along;
    SetGrey(p, grey);
}

}  // namespace

std::uint8_t CToneMapEngine::PatternPixel(int x, int y) const
{
    if (!m_penInkPattern.HasPixels())
        return 255;
    const int w = m_penInkPattern.GetWidth(), h = m_penInkPattern.GetHeight();
    const int px = ((x % w) + w) % w, py = ((y % h) + h) % h;
    return m_penInkPattern.GetPixels()[(std::size_t(py) * w + px) * 3];
}

void CToneMapEngine::ApplySketchFilter(std::uint8_t* rgb, int width, int height, int filter, std::uint16_t* rgb16)
{
    ApplyHatchWatercolor(rgb, width, height, filter, rgb16);
    if ((filter != kFilterComic && filter != kFilterPenInk) || !rgb || width < 1 || height < 1)
        return;
    // A texture that failed to load is tried again on the next call.
    if (filter == kFilterPenInk && !m_penInkPattern.HasPixels())
        LoadPenInkPattern(m_penInkPattern, m_strPenInkPatternPath);

    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    const int scale = SketchScale(width);
    // Without working memory the picture stays as it was.
    std::unique_ptr<std::uint8_t[]> small(new (std::nothrow) std::uint8_t[pixels]);
    std::unique_ptr<std::uint8_t[]> large(new (std::nothrow) std::uint8_t[pixels]);
    if (!small || !large)
        return;
    if (!BlurLightnessTwoScales(rgb, width, height, 3, BlurSource::Colour, GaussianSigmaForRadius(1.0),
                                GaussianSigmaForRadius(5.0 * scale), small.get(), large.get()))
        return;
    const double dq = RatioPercentile100(small.get(), large.get(), pixels, 0.5);
    const std::vector<double> rowStart = RowStartFactors(small.get(), large.get(), width, height, dq);

    const double saturationScale = m_dRow2;
    const int textureScale = std::max(1, width / 700);
#pragma omp parallel for schedule(static) if (pixels >= (1u << 16))
    for (int y = 0; y < height; ++y) {
        const std::size_t row = std::size_t(y) * width;
        std::uint8_t* p = rgb + row * 3;
        double t = rowStart[std::size_t(y)];
        for (int x = 0; x < width; ++x, p += 3) {
            const int s = small[row + x], l = large[row + x];
            if (l != 0)
                t = InkFactor(s, l, dq);
            const double v = std::clamp(s * t, 0.0, 255.0);
            const int ink = int(255.0 * t);
            if (filter == kFilterComic)
                DrawComicPixel(p, v, x, y, scale, saturationScale);
            else
                DrawPenPixel(p, v, PatternPixel(x / textureScale, y / textureScale),
                             PatternPixel(y / textureScale, x / textureScale));
            for (int c = 0; c < 3; ++c)
                p[c] = std::uint8_t(std::min<int>(p[c], ink));
        }
    }
    if (rgb16)
        WidenTo16(rgb, rgb16, pixels * 3);
}

void CToneMapEngine::NormalizeLocalLightness(std::uint8_t* plane, int width, int height, int channels, double radius,
                                             double a, double b, double c, double d)
{
    // Without working memory the plane stays as it was.
    NormalizeLocalLightnessPlane(plane, width, height, channels, radius, a, b, c, d);
}
