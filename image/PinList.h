#pragma once
// The pins of one source picture for pin warping: each pin fixes the shift of the picture at
// one point, and between pins the shift is the inverse-squared-distance weighted mean of the
// pins' shifts (Shepard interpolation with power 2).

#include <vector>

struct Pin {
    int x = 0;   // position in picture pixels
    int y = 0;
    int dx = 0;  // shift valid at that point
    int dy = 0;
};

class CPinList {
public:
    int GetCount() const { return int(m_pins.size()); }
    const Pin& operator[](int index) const { return m_pins[std::size_t(index)]; }

    void Add(int x, int y, int dx, int dy);
    void RemoveAll();
    bool RemoveAt(int index);
    // Deletes the first pin strictly inside the rectangle (x +- rx, y +- ry).
    bool RemoveNear(int x, int y, int rx, int ry);
    // Index of the first pin strictly inside the rectangle (x +- rx, y +- ry), -1 when none.
    int FindNear(int x, int y, int rx, int ry) const;
    // The pin's position, (-1, -1) for an index out of range.
    void GetPosition(int index, int* x, int* y) const;
    void Set(int index, int x, int y, int dx, int dy);
    void SetImageSize(int width, int height);
    int GetImageWidth() const { return m_nImageWidth; }
    int GetImageHeight() const { return m_nImageHeight; }

    // Interpolated shift at (x, y); a pin's own shift at its exact position; (0, 0) without pins.
    void GetDisplacement(int x, int y, float* dx, float* dy) const;

private:
    std::vector<Pin> m_pins;
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
};
