/*
 * Plain value types for the drawing code. COLORREF holds red in the low byte, green in the next
 * byte and blue above that. CRect treats right and bottom as exclusive, so its width is right
 * minus left and a point on the right edge lies outside.
 */
#pragma once
// Small value types the drawing code shares with the original design: a GDI rectangle
// (right and bottom exclusive), points and 0x00BBGGRR colours. No Qt here.

#include <algorithm>
#include <cstdint>

using COLORREF = std::uint32_t;

constexpr COLORREF RGB(int r, int g, int b)
{
    // Each channel is masked to 8 bits before it is shifted, so RGB(256, 0, 0) gives 0 rather than
    // carrying into green, and RGB(10, 36, 106) gives 0x006A240A.
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

struct CPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const CPoint&, const CPoint&) = default;
};

struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    // An inverted rectangle counts as empty, as does a zero-size one; for example (5, 0, 5, 10) is
    // empty.
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    // The test is half-open: (0, 0, 10, 10) holds (9, 9) but not (10, 5).
    constexpr bool PtInRect(CPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    // Integer division truncates, so (0, 0, 5, 5) centres on (2, 2).
    constexpr CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }

    constexpr void DeflateRect(int dx, int dy) { left += dx; top += dy; right -= dx; bottom -= dy; }
    constexpr void DeflateRect(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }
    // Each edge moves outward: InflateRect(1, 1) on (2, 2, 4, 4) gives (1, 1, 5, 5).
    constexpr void InflateRect(int dx, int dy) { DeflateRect(-dx, -dy); }
    constexpr void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }

    constexpr bool Intersects(const CRect& o) const
    {
        // The shared part must have positive area, so (0, 0, 5, 5) and (5, 0, 10, 5) touch along
        // an edge but do not intersect.
        return std::max(left, o.left) < std::min(right, o.right) && std::max(top, o.top) < std::min(bottom, o.bottom);
    }
    constexpr CRect Intersected(const CRect& o) const
    {
        CRect r(std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom));
        // A disjoint result becomes the all-zero rectangle instead of keeping inverted edges.
        return r.IsRectEmpty() ? CRect() : r;
    }

    friend bool operator==(const CRect&, const CRect&) = default;
};
