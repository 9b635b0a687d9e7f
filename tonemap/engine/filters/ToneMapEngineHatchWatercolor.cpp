// "Comic Hatch" and "Watercolor": darkened, softened colour over flat lightness levels (a
// halftone for the hatch), with the dark lines of the picture inked on top.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>

#include "image/ImageFilters.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/filters/NormalizeLocalLightness.h"
#include "tonemap/engine/filters/SketchMath.h"
#include "tonemap/engine/finishing/FinishingMath.h"

namespace {

constexpr int kFilterComicHatch = 23;
constexpr int kFilterWatercolor = 24;

// The darkening power curve of the filter.
void BuildToneTable(double gamma, std::uint8_t table[256])
{
    for (int i = 0; i < 256; ++i) {
        table[i] = std::uint8_t(TruncToByte(LevelsCurve(0, 255, 0, 255, gamma, i / 255.0) * 255.0 + 0.5));
    }
}

// The paper lightness under a pixel: a two-level halftone for the hatch, else the
// surroundings' lightness lifted and capped.
int PaperLightness(int filter, int surroundings, int x, int y, int scale)
{
    if (filter != kFilterComicHatch)
        return std::min(surroundings + 128, 200);
    const int cx = x / scale, cy = y / scale;
    if (surroundings < 128) {
        const int cell = cx % 2 + 2 * (cy % 2);
        return cell == 0 || cell == 3 ? 255 : 118;
    }
    const int cell = cx % 4 + 4 * (cy % 4);
    const bool inked = cell == 0 || cell == 5 || cell == 7 || cell == 10 || cell == 13 || cell == 15;
    return inked ? 180 : 255;
}

// One pixel of the blurred picture washed over its paper lightness, then inked.
void WashPixel(std::uint8_t* p, int filter, int paper, int line, double saturationScale)
{
    int h = p[0], s = p[1], l = p[2];
    RgbToHsl255(h, s, l);
    l = int(std::min(255.0, l / 5.0 + paper));
    // Saturations end at 255 on this scale, whatever the slider's factor.
    s = filter == kFilterComicHatch ? TruncToByte(160.0 * saturationScale)
                                    : TruncToByte(std::min(255.0, s / 3.0 + 80.0) * saturationScale);
    HslToRgb255(h, s, l);
    p[0] = std::uint8_t(std::min(h, line));
    p[1] = std::uint8_t(std::min(s, line));
    p[2] = std::uint8_t(std::min(l, line));
}

}  // namespace

void CToneMapEngine::ApplyHatchWatercolor(std::uint8_t* rgb, int width, int height, int filter, std::uint16_t* rgb16)
{
    if ((filter != kFilterComicHatch && filter != kFilterWatercolor) || !rgb || width < 1 || height < 1)
        return;
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    const int scale = SketchScale(width);
    std::uint8_t tone[256];
    BuildToneTable(filter == kFilterComicHatch ? 0.5 : 0.6, tone);

    // The lines and the levels come from the toned lightness; both are worked out before the
    // picture changes, so a picture without working memory stays as it was.
    std::unique_ptr<std::uint8_t[]> lines(new (std::nothrow) std::uint8_t[pixels]);
    std::unique_ptr<std::uint8_t[]> levels(new (std::nothrow) std::uint8_t[pixels]);
    if (!lines || !levels)
        return;
    const bool parallel = pixels >= (1u << 16);
#pragma omp parallel for schedule(static) if (parallel)
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* p = rgb + i * 3;
        lines[i] = levels[i] = std::uint8_t(RgbLightness(tone[p[0]], tone[p[1]], tone[p[2]]));
    }
    if (!NormalizeLocalLightnessPlane(lines.get(), width, height, 1, 5.0 * scale, 0.9, 0.2, 0.9, 0.75) ||
        !NormalizeLocalLightnessPlane(levels.get(), width, height, 1, 85.0 * scale, 0.5, 0.2, 0.75, 0.85))
        return;

#pragma omp parallel for schedule(static) if (parallel)
    for (std::size_t i = 0; i < pixels * 3; ++i)
        rgb[i] = tone[rgb[i]];
    CImageFilters::GaussBlur8(rgb, width, height, 4.0, 3);

    const double saturationScale = m_dRow2;
#pragma omp parallel for schedule(static) if (parallel)
    for (int y = 0; y < height; ++y) {
        const std::size_t row = std::size_t(y) * width;
        std::uint8_t* p = rgb + row * 3;
        for (int x = 0; x < width; ++x, p += 3)
            WashPixel(p, filter, PaperLightness(filter, levels[row + x], x, y, scale), lines[row + x],
                      saturationScale);
    }
    if (rgb16)
        WidenTo16(rgb, rgb16, pixels * 3);
}
