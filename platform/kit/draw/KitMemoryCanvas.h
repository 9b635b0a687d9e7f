#pragma once
// A KitCanvas over an owned 32-bit buffer (0xFFRRGGBB, row-major, top row first).

#include <cstdint>
#include <vector>

#include "platform/kit/draw/KitCanvas.h"

class KitMemoryCanvas : public KitCanvas {
public:
    // Throws std::bad_alloc when the buffer cannot be allocated.
    KitMemoryCanvas(int width, int height, std::uint32_t background = 0xFF000000u);

    void DrawRgb32(int x, int y, const std::uint32_t* pixels, int width, int height,
                   std::size_t stride) override;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    std::uint32_t Pixel(int x, int y) const { return m_pixels[std::size_t(y) * std::size_t(m_width) + std::size_t(x)]; }
    const std::uint32_t* Pixels() const { return m_pixels.data(); }

private:
    int m_width;
    int m_height;
    std::vector<std::uint32_t> m_pixels;
};
