#pragma once
// The anti-ghosting brush: a round stamp of the chosen diameter, and strokes that stamp it into
// a mask of the reference's size at every pixel step from the previous point to the new one.

#include <cstdint>
#include <vector>

// The part of the work area a stroke changed, relative to the view centre, in work-area pixels
// (x1, y1 exclusive).
struct StrokeBounds {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class CMaskBrush {
public:
    CMaskBrush() { SetBrushSize(40); }

    // diameter x diameter values 0 or 255; a diameter of 1 is the single value 255.
    void SetBrushSize(int diameter);
    int GetDiameter() const { return m_nDiameter; }
    const std::vector<std::uint8_t>& GetStamp() const { return m_stamp; }

    // One stroke segment. x, y: the work-area point relative to the view centre, in work-area
    // pixels at that zoom; a new stroke (continuing false) starts at that point. The reference
    // pixel under a point is (point + view position + reference size / 2). Paint sets the
    // stamp's pixels to 255, erase clears them; pixels outside the mask are left alone.
    // Returns the rectangle to render again (the stroke grown by zoom x diameter / 2).
    StrokeBounds Stroke(std::uint8_t* mask, int referenceWidth, int referenceHeight, int viewX, int viewY, int x,
                        int y, int zoom, bool paint, bool continuing);

    // Stamps the brush centred on (cx, cy) of the mask.
    void Stamp(std::uint8_t* mask, int referenceWidth, int referenceHeight, int cx, int cy, bool paint) const;

private:
    int m_nDiameter = 0;
    std::vector<std::uint8_t> m_stamp;
    int m_nLastX = 0;
    int m_nLastY = 0;
};
