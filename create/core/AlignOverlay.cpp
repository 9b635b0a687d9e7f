/*
 * Builds perpendicular bisectors of displacement segments, stretches one across the work area for
 * drawing, and intersects two by Cramer's rule to find a rotation centre.
 */
#include "create/core/AlignOverlay.h"

LineBisector::LineBisector(int x1, int y1, int x2, int y2)
    : dx(float(x2 - x1)), dy(float(y2 - y1)), c(dx * float((x1 + x2) / 2) + dy * float((y1 + y2) / 2))
{
}

bool LineBisector::Segment(int width, int height, int& xa, int& ya, int& xb, int& yb) const
{
    if (dy != 0.0f) {
        xa = 0;
        // Solves the line for Y at X = 0 and X = width; those ends are not clipped to the height.
        ya = int(c / dy);
        xb = width;
        yb = int((c - dx * float(width)) / dy);
        return true;
    }
    if (dx != 0.0f) {
        xa = xb = int(c / dx);
        ya = 0;
        yb = height;
        return true;
    }
    return false;
}

bool IntersectBisectors(const LineBisector& a, const LineBisector& b, float& x, float& y)
{
    const float det = a.dx * b.dy - a.dy * b.dx;
    // Zero for parallel lines or when either has dx = dy = 0.
    if (det == 0.0f)
        return false;
    x = (a.c * b.dy - a.dy * b.c) / det;
    y = (a.dx * b.c - a.c * b.dx) / det;
    return true;
}
