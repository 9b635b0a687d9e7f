#pragma once
// A rectangle in pixels: left and top inclusive, right and bottom exclusive.

struct KitRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
};

// The part of rect inside a width x height picture (empty when they do not meet).
inline KitRect KitClipRect(const KitRect& rect, int width, int height)
{
    KitRect clipped = rect;
    if (clipped.left < 0)
        clipped.left = 0;
    if (clipped.top < 0)
        clipped.top = 0;
    if (clipped.right > width)
        clipped.right = width;
    if (clipped.bottom > height)
        clipped.bottom = height;
    if (clipped.IsEmpty())
        clipped = KitRect{};
    return clipped;
}
