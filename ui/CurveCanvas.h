#pragma once
// The curve editor's picture: a checkerboard (or rainbow) backdrop, the area under the curve
// in the curve colour, optional histogram bars and grey ramps, desaturated when the editor
// cannot be edited. Pixels are 0xFFRRGGBB, rows stored top row first; the drawing rules count
// rows from the bottom, as the curve's values do.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/qt/WinTypes.h"

struct CurveCanvasStyle {
    const std::uint8_t* lut = nullptr;        // 256 entries
    const std::uint8_t* histogram = nullptr;  // 256 entries
    const std::uint32_t* hueBackdrop = nullptr;  // width x height, or null
    COLORREF curveColor = RGB(255, 0, 0);
    int alpha = 160;
    bool dragging = false;
    bool greyUnder = false;
    bool greyOver = false;
    bool histogramOverlay = false;
    bool midLine = false;
    bool weightedBackdrop = false;
    bool editable = true;
};

class CCurveCanvas {
public:
    // Allocates width x height pixels; throws std::bad_alloc when that fails.
    void Allocate(int width, int height);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::uint32_t* Pixels() const { return m_pixels.data(); }
    // The pixel at column x, row r counted from the bottom.
    std::uint32_t PixelFromBottom(int x, int r) const { return m_pixels[RowIndex(r) + x]; }

    void Render(const CurveCanvasStyle& style);

    // The rainbow backdrop for a width x height canvas: hue along x, skewed by row when skew > 0.
    static std::unique_ptr<std::uint32_t[]> MakeHueBackdrop(int width, int height, float skew);

private:
    std::size_t RowIndex(int r) const { return std::size_t(m_height - 1 - r) * std::size_t(m_width); }
    void DrawBackdrop(bool dragging);
    void RenderColumn(int j, const CurveCanvasStyle& style);

    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint32_t> m_pixels;
};
