#pragma once
// The points of a curve as curve files and settings streams store them, and the one check
// every reader of them applies.

#include <span>

struct CurvePoint {
    double x;
    double y;
};

// More points than any editor can hold; a count above it marks damaged data.
inline constexpr int kMaxCurveFilePoints = 4096;
inline constexpr int kMinCurveFilePoints = 2;

// A point count a reader may accept (before it reads the points).
bool IsCurvePointCount(long long count);
// count within limits, every value finite and within 0..1, x never decreasing.
bool IsSoundCurve(std::span<const CurvePoint> points);
