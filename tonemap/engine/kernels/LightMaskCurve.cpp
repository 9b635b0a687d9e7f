/*
 * Converts the mask curve between its fixed slot arrays and a point list, and samples it into the
 * mask table through CCurveTable at the mask tension; reading slots falls back to a two-point
 * default curve.
 */
#include "tonemap/engine/kernels/LightMaskCurve.h"

#include <cmath>

namespace {
// NaN and infinities fail isfinite, so such slots are skipped like free ones.
bool IsUnitValue(float v) { return std::isfinite(v) && v >= 0.0f && v <= 1.0f; }
}  // namespace

std::vector<CurvePoint> LightMaskPointsFromSlots(const std::array<float, 10>& xs, const std::array<float, 10>& ys)
{
    std::vector<CurvePoint> points;
    for (int i = 0; i < kLightMaskSlots; ++i)
        if (xs[i] > -1.0f && IsUnitValue(xs[i]) && IsUnitValue(ys[i]))
            points.push_back({xs[i], ys[i]});
    if (points.size() < 2)
        points = {{0.0, 1.0}, {1.0, 0.0}};
    return points;
}

void PackLightMaskSlots(const std::vector<CurvePoint>& points, std::array<float, 10>& xs, std::array<float, 10>& ys)
{
    xs.fill(-1.0f);
    ys.fill(-1.0f);
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Twelve points, for example, write slot 9 three times, leaving the twelfth there.
        const std::size_t slot = std::min<std::size_t>(i, kLightMaskSlots - 1);
        xs[slot] = float(points[i].x);
        ys[slot] = float(points[i].y);
    }
}

void SampleLightMaskTable(const std::vector<CurvePoint>& points, float* table)
{
    CCurveTable curve;
    curve.m_dTension = kLightMaskCurveTension;
    curve.Points() = points;
    curve.SampleToTable(table, kLightMaskTableSize, kLightMaskTableSteps);
}
