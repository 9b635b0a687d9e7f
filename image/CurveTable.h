#pragma once
// The curve behind every curve editor: control points with x and y in 0..1 joined by a
// cardinal spline into a 256-entry byte table, and sampled into float tables on request.
// The editor control draws and edits it; the colour operations only read it.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/archive/CurvePoints.h"

class CCurveTable {
public:
    CCurveTable();

    // Appends without sorting; callers add in ascending x and then call BuildLut.
    int AddPoint(double x, double y);
    void ClearPoints();
    // (0, 0)-(1, 1), or the mid line (0, 0.5)-(1, 0.5), then BuildLut.
    void ResetPoints(bool midLine = false);
    // Ascending x, stable for equal x.
    void SortPoints();
    void BuildLut();

    // The table read at v on the scale lo..hi, interpolated: a value on 0..255.
    float LookupLut(float v, float lo, float hi) const;
    // Samples the spline into table[0..size-1], values on 0..size-1. Sorts the points first.
    void SampleToTable(float* table, int size, int steps);

    const std::vector<CurvePoint>& GetPoints() const { return m_points; }
    std::vector<CurvePoint>& Points() { return m_points; }
    const std::uint8_t* GetLut() const { return m_lut.data(); }
    bool IsIdentity() const;

    double m_dTension = 0.3;

private:
    template <typename Sink>
    void WalkSpline(float scale, double step, float limit, Sink&& sink) const;
    void LineToLut(int index, int value);
    void LineToTable(float* table, int size, int index, float value);

    std::vector<CurvePoint> m_points;
    std::array<std::uint8_t, 256> m_lut{};
    int m_nCursor = 0;
};
