/*
 * Paints or erases an anti-ghosting mask with a round brush. SetBrushSize builds a square stamp of
 * 0 and 255 values describing a disc. Stroke keeps the last point between calls and stamps at each
 * integer step from that point to the new one. Stamp ORs the stamp into the mask or clears its 255
 * pixels, clipped to the mask's edges.
 */
#include "create/core/MaskBrush.h"

#include <algorithm>
#include <cstdlib>

void CMaskBrush::SetBrushSize(int diameter)
{
    // Diameters below 1 become 1.
    m_nDiameter = std::max(1, diameter);
    const int d = m_nDiameter;
    m_stamp.assign(std::size_t(d) * std::size_t(d), 0);
    if (d == 1) {
        m_stamp[0] = 255;
        return;
    }
    // For d = 40, r is 19 and limit is 360, so each pixel whose squared distance from (19, 19) is
    // below 360 is set.
    const int r = std::max(1, (d - 1) / 2);
    const int limit = 2 * (r * r / 2);
    for (int j = 0; j < d; ++j)
        for (int i = 0; i < d; ++i)
            if ((i - r) * (i - r) + (j - r) * (j - r) < limit)
                m_stamp[std::size_t(j) * d + i] = 255;
}

void CMaskBrush::Stamp(std::uint8_t* mask, int referenceWidth, int referenceHeight, int cx, int cy, bool paint) const
{
    const int d = m_nDiameter;
    const int left = cx - d / 2, top = cy - d / 2;
    // i0..i1 and j0..j1 clip the stamp's columns and rows to the mask, so every write lands inside
    // it.
    const int i0 = std::max(0, -left), i1 = std::min(d, referenceWidth - left);
    const int j0 = std::max(0, -top), j1 = std::min(d, referenceHeight - top);
    for (int j = j0; j < j1; ++j) {
        const std::uint8_t* stamp = m_stamp.data() + std::size_t(j) * d;
        std::uint8_t* row = mask + std::size_t(top + j) * std::size_t(referenceWidth) + left;
        for (int i = i0; i < i1; ++i)
            row[i] = paint ? std::uint8_t(row[i] | stamp[i]) : std::uint8_t(row[i] & ~stamp[i]);
    }
}

StrokeBounds CMaskBrush::Stroke(std::uint8_t* mask, int referenceWidth, int referenceHeight, int viewX, int viewY,
                                int x, int y, int zoom, bool paint, bool continuing)
{
    zoom = std::max(1, zoom);
    // Integer division turns zoomed view pixels into work-area pixels.
    x /= zoom;
    y /= zoom;
    if (!continuing) {
        m_nLastX = x;
        m_nLastY = y;
    }
    const int dx = x - m_nLastX, dy = y - m_nLastY;
    // One stamp per pixel along the longer axis: dx 5 and dy -2 give 5 stamps. k starts at 1, so a
    // continuing stroke does not stamp its start point again, while a new stroke stamps its point
    // once.
    const int steps = std::max({std::abs(dx), std::abs(dy), 1});
    for (int k = 1; k <= steps; ++k) {
        const int px = m_nLastX + k * dx / steps;
        const int py = m_nLastY + k * dy / steps;
        const int rx = px + viewX + referenceWidth / 2;
        const int ry = py + viewY + referenceHeight / 2;
        // A centre outside the reference is skipped, even where part of the brush would overlap
        // the mask.
        if (rx >= 0 && rx < referenceWidth && ry >= 0 && ry < referenceHeight)
            Stamp(mask, referenceWidth, referenceHeight, rx, ry, paint);
    }
    // The stroke's ends in view pixels of the work area at this zoom, grown by the brush.
    const int grow = zoom * m_nDiameter / 2;
    StrokeBounds bounds;
    bounds.x0 = std::min(m_nLastX, x) * zoom - grow;
    bounds.y0 = std::min(m_nLastY, y) * zoom - grow;
    bounds.x1 = std::max(m_nLastX, x) * zoom + grow + 1;
    bounds.y1 = std::max(m_nLastY, y) * zoom + grow + 1;
    // The new point becomes the start of the next segment.
    m_nLastX = x;
    m_nLastY = y;
    return bounds;
}
