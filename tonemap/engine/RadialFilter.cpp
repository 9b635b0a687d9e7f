// The radial filters: each pixel blends from its own value where the cached mask is lit
// towards the filter's tone curve where it is dark.

#include <cstddef>
#include <new>

#include "tonemap/engine/RadialMask.h"
#include "tonemap/engine/RadialToneCurve.h"
#include "tonemap/engine/ToneMapEngine.h"

namespace {

// Smaller pictures have no room for the areas and are left as they are.
constexpr int kMinimumSide = 5;

// c·m + T[c]·(255 − m), rounded, so a fully lit pixel keeps its value exactly. The 16-bit
// value (white 65535 = 255 · 257) blends with the same weights against 257 · T[c] of the
// pixel's 8-bit value, truncated; both stay within range.
void BlendRadialRows(std::uint8_t* rgb, std::uint16_t* rgb16, const std::uint8_t* mask, int width, int height,
                     const RadialToneTables& tables)
{
#pragma omp parallel for schedule(static)
    for (int y = 0; y < height; ++y) {
        const std::size_t first = std::size_t(y) * std::size_t(width);
        const std::uint8_t* maskRow = mask + first;
        std::uint8_t* row = rgb + first * 3;
        std::uint16_t* row16 = rgb16 ? rgb16 + first * 3 : nullptr;
        for (int x = 0; x < width; ++x) {
            const unsigned lit = maskRow[x];
            const unsigned dark = 255u - lit;
            for (int c = 0; c < 3; ++c) {
                const std::size_t i = std::size_t(x) * 3 + std::size_t(c);
                const unsigned value = row[i];
                const unsigned toned = tables[std::size_t(c)][value];
                if (row16)
                    row16[i] = std::uint16_t((row16[i] * lit + 257u * toned * dark) / 255u);
                row[i] = std::uint8_t((value * lit + toned * dark + 127u) / 255u);
            }
        }
    }
}

}  // namespace

void CToneMapEngine::BuildRadialMask(int width, int height, int filter)
{
    if (m_pRadialMask && m_nRadialMaskWidth == width && m_nRadialMaskHeight == height &&
        m_nRadialMaskFilter == filter)
        return;
    if (width < kMinimumSide || height < kMinimumSide || !IsRadialFilter(filter))
        return;
    m_pRadialMask.reset();
    m_nRadialMaskWidth = m_nRadialMaskHeight = m_nRadialMaskFilter = 0;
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
        m_pRadialMask.reset();
        m_nRadialMaskWidth = m_nRadialMaskHeight = m_nRadialMaskFilter = 0;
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
