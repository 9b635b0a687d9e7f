/*
 * Checks curve points read from files and streams: a count within the limits, each coordinate
 * finite and within 0..1, and x never decreasing.
 */
#include "platform/archive/CurvePoints.h"

#include <cmath>

namespace {
bool InUnitRange(double v)
{
    return std::isfinite(v) && v >= 0.0 && v <= 1.0;
}
}  // namespace

bool IsCurvePointCount(long long count)
{
    return count >= kMinCurveFilePoints && count <= kMaxCurveFilePoints;
}

bool IsSoundCurve(std::span<const CurvePoint> points)
{
    if (!IsCurvePointCount((long long)points.size()))
        return false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!InUnitRange(points[i].x) || !InUnitRange(points[i].y))
            return false;
        // Equal x values pass; only a drop fails.
        if (i > 0 && points[i].x < points[i - 1].x)
            return false;
    }
    return true;
}
