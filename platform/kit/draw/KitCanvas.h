#pragma once
// A drawing surface ("device context") the kit draws pixels onto. The Qt layer implements it
// over a QPainter; KitMemoryCanvas is a plain buffer. Coordinates are pixels of the surface.

#include <cstddef>
#include <cstdint>

class KitCanvas {
public:
    virtual ~KitCanvas() = default;
    // Draws a width x height block of 0xFFRRGGBB pixels, rows stride pixels apart, with its
    // top-left corner at (x, y); parts outside the surface are clipped by the implementation.
    virtual void DrawRgb32(int x, int y, const std::uint32_t* pixels, int width, int height,
                           std::size_t stride) = 0;
};
