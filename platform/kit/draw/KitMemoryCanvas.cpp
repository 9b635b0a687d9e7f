/*
 * Holds a width x height buffer filled with the background colour. Blocks are clipped to the
 * buffer, then copied into it row by row.
 */
#include "platform/kit/draw/KitMemoryCanvas.h"

#include <algorithm>
#include <cstring>

// Negative sizes give an empty canvas.
KitMemoryCanvas::KitMemoryCanvas(int width, int height, std::uint32_t background)
    : m_width(std::max(width, 0)),
      m_height(std::max(height, 0)),
      m_pixels(std::size_t(m_width) * std::size_t(m_height), background)
{
}

void KitMemoryCanvas::DrawRgb32(int x, int y, const std::uint32_t* pixels, int width, int height,
                                std::size_t stride)
{
    if (!pixels)
        return;
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    // 64-bit sums keep x + width from overflowing. With x = -3 and width 10 on a 5-wide canvas,
    // columns 0 to 4 receive source columns 3 to 7.
    const int right = int(std::min<std::int64_t>(std::int64_t(x) + width, m_width));
    const int bottom = int(std::min<std::int64_t>(std::int64_t(y) + height, m_height));
    if (right <= left || bottom <= top)
        return;
    for (int row = top; row < bottom; ++row) {
        const std::uint32_t* from = pixels + std::size_t(row - y) * stride + std::size_t(left - x);
        std::memcpy(&m_pixels[std::size_t(row) * std::size_t(m_width) + std::size_t(left)], from,
                    std::size_t(right - left) * sizeof(std::uint32_t));
    }
}
