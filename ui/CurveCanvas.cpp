/*
 * Draws a curve editor into a buffer of opaque 32-bit pixels. Render lays down a checkerboard,
 * then fills each column from a 256-entry lookup table, adding optional histogram bars, a weighted
 * hue backdrop, grey ramps and desaturation for a locked curve. Allocate must run first: Render
 * does nothing on an empty buffer or without a table. Colour mixing is integer arithmetic on
 * 0..255, with >> 8 standing in for division by 256.
 */
#include "ui/CurveCanvas.h"

#include <algorithm>
#include <new>

namespace {

struct Rgb {
    int r, g, b;
};

// Alpha is ignored when unpacking.
Rgb Unpack(std::uint32_t p) { return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)}; }

std::uint32_t Pack(Rgb c)
{
    // Alpha is always set to opaque.
    return 0xFF000000u | (std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | std::uint32_t(c.b);
}

std::uint32_t Grey(int v) { return Pack({v, v, v}); }

// Weighted mix of a target colour into the pixel, weights on 0..255 (x * a + p * w) >> 8.
Rgb Blend(Rgb target, Rgb p, int a, int w)
{
    // With a = 200, w = 55, target 192 and pixel 100: (38400 + 5500) >> 8 = 171.
    return {(target.r * a + p.r * w) >> 8, (target.g * a + p.g * w) >> 8, (target.b * a + p.b * w) >> 8};
}

// The grey ramp: (grey + p * 163) >> 8, grey already scaled by 92.
Rgb GreyRamp(int scaledGrey, Rgb p)
{
    // The weights 92 and 163 sum to 255. Value 128 (11776) with pixel 255 (41565) gives 53341 >> 8
    // = 208.
    return {(scaledGrey + p.r * 163) >> 8, (scaledGrey + p.g * 163) >> 8, (scaledGrey + p.b * 163) >> 8};
}

Rgb Desaturate(Rgb p)
{
    const int g = (p.r + p.g + p.b) / 3;
    // Keeps 60/256 of each channel and takes 195/256 from the mean.
    return {(g * 195 + p.r * 60) >> 8, (g * 195 + p.g * 60) >> 8, (g * 195 + p.b * 60) >> 8};
}

// Checkerboard cell of a coordinate: the first cell is `cell` wide, the others one more.
int CellOf(int v, int cell) { return v < cell ? 0 : 1 + (v - cell) / (cell + 1); }

// The classic integer HLS rule on scales of 0..360, one channel.
int HlsChannel(int m1, int m2, int h)
{
    h %= 360;
    if (h < 0)
        h += 360;
    int v;
    if (h < 60)
        v = m1 + ((m2 - m1) * h + 30) / 60;
    else if (h < 180)
        v = m2;
    else if (h < 240)
        v = m1 + ((m2 - m1) * (240 - h) + 30) / 60;
    else
        v = m1;
    // Rescales from 0..360 to 0..255 with rounding. For example h = 30, m1 = 140 and m2 = 360 give
    // v = 250, then (63750 + 180) / 360 = 177.
    return (v * 255 + 180) / 360;
}

}  // namespace

void CCurveCanvas::Allocate(int width, int height)
{
    width = std::max(1, width);
    height = std::max(1, height);
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));  // throws std::bad_alloc
    // Assigned only after the allocation succeeds, so a throw leaves the old buffer and size
    // unchanged.
    m_pixels = std::move(pixels);
    m_width = width;
    m_height = height;
}

void CCurveCanvas::DrawBackdrop(bool dragging)
{
    const std::uint32_t dark = dragging ? Pack({97, 110, 111}) : Grey(106);
    const std::uint32_t light = dragging ? Pack({105, 118, 119}) : Grey(114);
    // Width 80 gives cells of 10; at least 1 so that CellOf never divides by zero.
    const int cell = std::max(1, m_width / 8);
    for (int r = 0; r < m_height; ++r) {
        std::uint32_t* row = &m_pixels[RowIndex(r)];
        const int cellRow = CellOf(r, cell);
        for (int x = 0; x < m_width; ++x)
            row[x] = ((CellOf(x, cell) + cellRow) & 1) ? light : dark;
    }
}

void CCurveCanvas::Render(const CurveCanvasStyle& style)
{
    if (m_pixels.empty() || !style.lut)
        return;
    DrawBackdrop(style.dragging);
    for (int j = 0; j < m_width; ++j)
        RenderColumn(j, style);
}

void CCurveCanvas::RenderColumn(int j, const CurveCanvasStyle& style)
{
    // Dragging raises the curve's opacity by 10, clamped to 255; w is the pixel's remaining
    // weight.
    const int a = std::clamp(style.alpha + (style.dragging ? 10 : 0), 0, 255);
    const int w = 255 - a;
    // Maps column j onto 0..255: with width 512, j = 511 gives 254. min guards the top end.
    const int input = std::min(255, j * 255 / m_width);
    const int value = style.lut[input];
    const int h = value * m_height / 255;
    const Rgb curve = {GetRValue(style.curveColor), GetGValue(style.curveColor), GetBValue(style.curveColor)};

    // Bar heights scaled to the canvas. At input 0 or 255 the missing neighbour reuses the bar
    // itself.
    auto bar = [&](int index) { return style.histogram ? style.histogram[index] * m_height / 255 : 0; };
    const int c = bar(input);
    const int d = input == 0 ? c : bar(input - 1);
    const int e = input > 254 ? c : bar(input + 1);
    // With a weighted backdrop the hue shows more as the curve value rises. Otherwise it is mixed
    // in at a fixed 65/256.
    const int m = style.weightedBackdrop ? 255 - value : 190;
    const int o = style.weightedBackdrop ? value : 65;

    const int mid = m_height / 2;
    // Grey for the midline mode: the input shifted by twice the curve's offset from 128, clamped,
    // then pre-scaled for GreyRamp.
    const int midGrey = std::clamp(input + 2 * (value - 128), 0, 255) * 92;
    const int low = std::min(h, mid), high = std::max(h, mid);
    Rgb dimmed = curve;
    // Below the midline the curve colour is divided by 1.5 unless the grey ramp is drawn
    // underneath.
    if (h < mid && !style.greyUnder)
        dimmed = {int(curve.r / 1.5), int(curve.g / 1.5), int(curve.b / 1.5)};

    for (int r = 0; r < m_height; ++r) {
        std::uint32_t& pixel = m_pixels[RowIndex(r) + std::size_t(j)];
        Rgb p = Unpack(pixel);
        // Light grey fills rows below this bar where a neighbour is taller. Where a neighbour's
        // bar has ended, it is darkened again to form an edge.
        if (style.histogramOverlay && r < c && (r < d || r < e)) {
            p = Blend({192, 192, 192}, p, a, w);
            if (r >= d || r >= e)
                p = Blend({100, 100, 100}, p, a, w);
        }
        if (style.hueBackdrop) {
            const Rgb q = Unpack(style.hueBackdrop[RowIndex(r) + std::size_t(j)]);
            p = {(p.r * m + q.r * o) >> 8, (p.g * m + q.g * o) >> 8, (p.b * m + q.b * o) >> 8};
        }
        // Without a midline, rows r < h take the curve colour; with a midline, only the band
        // between mid and h does.
        if (!style.midLine) {
            if (r < h) {
                p = Blend(curve, p, a, w);
                if (style.greyUnder)
                    p = GreyRamp(value * 92, p);
            } else if (style.greyOver) {
                p = GreyRamp(value * 92, p);
            }
        } else if (r >= low && r <= high) {
            p = Blend(r < mid ? dimmed : curve, p, a, w);
            if (style.greyUnder)
                p = GreyRamp(midGrey, p);
        } else if (style.greyOver) {
            p = GreyRamp(midGrey, p);
        }
        if (!style.editable)
            p = Desaturate(p);
        pixel = Pack(p);
    }
}

std::unique_ptr<std::uint32_t[]> CCurveCanvas::MakeHueBackdrop(int width, int height, float skew)
{
    width = std::max(1, width);
    height = std::max(1, height);
    std::unique_ptr<std::uint32_t[]> backdrop(new std::uint32_t[std::size_t(width) * std::size_t(height)]);
    // Lightness 250 and saturation 360 on the 0..360 scales.
    constexpr int l = 250, s = 360;
    // Lightness 250 is above 180, so m2 = 250 + 360 - 250 = 360 and m1 = 140.
    constexpr int m2 = l <= 180 ? (l * (s + 360) + 180) / 360 : l + s - (l * s + 180) / 360;
    constexpr int m1 = 2 * l - m2;
    for (int r = 0; r < height; ++r) {
        // Rows shift hue by up to skew * 180 degrees either way, with zero shift at mid-height.
        const int shift = skew > 0.0f ? int(skew * (float(r) / float(height) - 0.5f) * 360.0f) : 0;
        // Rows are stored bottom-up: row r of the loop is written to row height - 1 - r.
        std::uint32_t* row = backdrop.get() + std::size_t(height - 1 - r) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            // Hue runs 0..360 across the width; the middle column starts at 180 before the shift.
            const int hue = x * 360 / width + shift;
            row[x] = Pack({HlsChannel(m1, m2, hue + 120), HlsChannel(m1, m2, hue), HlsChannel(m1, m2, hue - 120)});
        }
    }
    return backdrop;
}
