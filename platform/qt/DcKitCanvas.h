#pragma once
// The imaging kit draws its pixel blocks onto a device context through this canvas.

#include "platform/kit/draw/KitCanvas.h"

class CDC;

class CDcKitCanvas : public KitCanvas {
public:
    explicit CDcKitCanvas(CDC& dc) : m_dc(dc) {}

    void DrawRgb32(int x, int y, const std::uint32_t* pixels, int width, int height, std::size_t stride) override;

private:
    CDC& m_dc;
};
