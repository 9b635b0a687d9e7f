// The radial filters: each pixel blends from its own value where the cached mask is lit
// towards the filter's tone curve where it is dark.

#include <cstddef>
#include <new>

#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/filters/RadialMask.h"
#include "tonemap/engine/filters/RadialToneCurve.h"

namespace {

// Smaller pictures have no room for the areas and are left as they are.
constexpr int kMinimumSide = 5;

// c·m + T[c]·(255 − m), rounded, so a fully lit pixel keeps its value exactly. The 16-bit
// value (white 65535 = 255 · 257) blends with the same weights against 257 · T[c] of the
// pixel's 8-bit value, truncated; both stay within range.
template <bool Wide>
void BlendRadialRow(std::uint8_t* row, std::uint16_t* row16, const std::uint8_t* maskRow, int width,
                    const RadialToneTables& tables)
{
    for (int x = 0; x < width; ++x, row += 3) {
        const unsigned lit = maskRow[x];
        const unsigned dark = 255u - lit;
        const unsigned r = row[0], g = row[1], b = row[2];
        const unsigned tonedR = tables[0][r], tonedG = tables[1][g], tonedB = tables[2][b];
        if constexpr (Wide) {
            row16[0] = std::uint16_t((row16[0] * lit + 257u * tonedR * dark) / 255u);
            row16[1] = std::uint16_t((row16[1] * lit + 257u * tonedG * dark) / 255u);
            row16[2] = std::uint16_t((row16[2] * lit + 257u * tonedB * dark) / 255u);
            row16 += 3;
        }
        row[0] = std::uint8_t((r * lit + tonedR * dark + 127u) / 255u);
        row[1] = std::uint8_t((g * lit + tonedG * dark + 127u) / 255u);
        row[2] = std::uint8_t((b * lit + tonedB * dark + 127u) / 255u);
    }
}

void BlendRadialRows(std::uint8_t* rgb, std::uint16_t* rgb16, const std::uint8_t* mask, int width, int height,
                     const RadialToneTables& tables)
{
#pragma omp parallel for schedule(static)
    for (int y = 0; y < height; ++y) {
        const std::size_t first = std::size_t(y) * std::size_t(width);
        if (rgb16)
            BlendRadialRow<true>(rgb + first * 3, rgb16 + first * 3, mask + first, width, tables);
        else
            BlendRadialRow<false>(rgb + first * 3, nullptr, mask + first, width, tables);
    }
}

void ForgetRadialMask(CToneMapEngine& engine)
{
    engine.m_pRadialMask.reset();
    engine.m_nRadialMaskWidth = engine.m_nRadialMaskHeight = engine.m_nRadialMaskFilter = 0;
}

}  // namespace

void CToneMapEngine::BuildRadialMask(int width, int height, int filter)
{
    if (m_pRadialMask && m_nRadialMaskWidth == width && m_nRadialMaskHeight == height &&
        m_nRadialMaskFilter == filter)
        return;
    if (width < kMinimumSide || height < kMinimumSide || !IsRadialFilter(filter))
        return;
    ForgetRadialMask(*this);
    std::unique_ptr<std::uint8_t[]> mask(new (std::nothrow) std::uint8_t[std::size_t(width) * std::size_t(height)]);
    if (!mask)
        return;  // no memory: no mask, the filter leaves the picture as it is
    DrawRadialMask(mask.get(), width, height, RadialMaskShapeFor(filter, width, height));
    m_pRadialMask = std::move(mask);
    m_nRadialMaskWidth = width;
    m_nRadialMaskHeight = height;
    m_nRadialMaskFilter = filter;
}

void CToneMapEngine::ApplyRadialFilter(std::uint8_t* rgb, int width, int height, int filter, std::uint16_t* rgb16)
{
    if (!IsRadialFilter(filter)) {
        ForgetRadialMask(*this);
        return;
    }
    if (!rgb || width <= 0 || height <= 0)
        return;
    BuildRadialMask(width, height, filter);
    if (!m_pRadialMask || m_nRadialMaskWidth != width || m_nRadialMaskHeight != height ||
        m_nRadialMaskFilter != filter)
        return;
    BlendRadialRows(rgb, rgb16, m_pRadialMask.get(), width, height, BuildRadialToneTables(filter));
}
