/*
 * Holds curve control points and turns them into lookup tables by walking a cardinal spline
 * between consecutive points. WalkSpline scales the points and hands each sample to a sink.
 * BuildLut's sink writes the 256-byte table through LineToLut, and SampleToTable's sink writes a
 * caller's float table through LineToTable. Both draw straight runs from m_nCursor, the last index
 * written, so each walk resets the cursor to 0 first. LookupLut reads the byte table back with
 * linear interpolation.
 */
#include "image/CurveTable.h"

#include <algorithm>
#include <cmath>

namespace {

int ClampInt(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

float ClampFloat(float v, float lo, float hi)
{
    // A NaN fails the comparison and so maps to lo.
    if (!(v >= lo))  // NaN too
        return lo;
    return v > hi ? hi : v;
}

// Spline coordinate to an index: truncated, but rounded near the two ends so that the
// samples reach the first and the last entry.
int SampleIndex(float coordinate, float limit)
{
    // With limit 256: 0.6 gives 1, 256.3 gives 255 and 37.9 gives 37.
    if (coordinate < 1.0f)
        return int(coordinate + 0.5f);
    if (coordinate >= limit)
        return int(coordinate - 0.5f);
    return int(coordinate);
}

struct ScaledPoint {
    float x;
    float y;
};

}  // namespace

CCurveTable::CCurveTable()
{
    ResetPoints(false);
}

int CCurveTable::AddPoint(double x, double y)
{
    m_points.push_back({x, y});
    return int(m_points.size()) - 1;
}

void CCurveTable::ClearPoints()
{
    m_points.clear();
}

void CCurveTable::ResetPoints(bool midLine)
{
    ClearPoints();
    const double y = midLine ? 0.5 : 0.0;
    AddPoint(0.0, y);
    AddPoint(1.0, midLine ? 0.5 : 1.0);
    BuildLut();
}

void CCurveTable::SortPoints()
{
    std::stable_sort(m_points.begin(), m_points.end(),
                     [](const CurvePoint& a, const CurvePoint& b) { return a.x < b.x; });
}

bool CCurveTable::IsIdentity() const
{
    for (int i = 0; i < 256; ++i)
        if (m_lut[i] != i)
            return false;
    return true;
}

// Walks every segment of the cardinal spline through the points scaled by `scale`.
// sink(segment, segmentCount, first, last) is told where a segment starts, then
// sink.sample(x, y) receives each sample.
template <typename Sink>
void CCurveTable::WalkSpline(float scale, double step, float limit, Sink&& sink) const
{
    const int n = int(m_points.size());
    // The default tension of 0.3 gives s = 0.35.
    const double s = (1.0 - m_dTension) / 2.0;
    std::vector<ScaledPoint> p(n);
    for (int i = 0; i < n; ++i)
        p[i] = {float(scale * m_points[i].x), float(scale * m_points[i].y)};
    for (int i = 0; i + 1 < n; ++i) {
        const ScaledPoint p1 = p[i];
        const ScaledPoint p2 = p[i + 1];
        // The first and last segments repeat their own end point as the missing outer neighbour.
        const ScaledPoint p0 = i > 0 ? p[i - 1] : p1;
        const ScaledPoint p3 = i + 2 < n ? p[i + 2] : p2;
        sink.begin(i, n - 1, p1, p2);
        // Sampling starts at t = step, so a segment's start point is not sampled here; it comes
        // from the previous segment's end or from the sink's begin call.
        for (double t = step; t <= 1.0; t += step) {
            const double t2 = t * t;
            const double t3 = t2 * t;
            // Weights in double, the weighted sums rounded to single precision.
            const double w0 = s * (-t3 + 2.0 * t2 - t);
            // At t = 1 the weights are 0, 0, 1, 0, so the last sample lands on p2. At t = 0, w1
            // would be 1.
            const double w1 = (2.0 - s) * t3 + (s - 3.0) * t2 + 1.0;
            const double w2 = (s - 2.0) * t3 + (3.0 - 2.0 * s) * t2 + s * t;
            const double w3 = s * (t3 - t2);
            const float x = float(w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x);
            const float y = float(w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y);
            sink.sample(SampleIndex(x, limit), x, y);
        }
    }
}

void CCurveTable::BuildLut()
{
    m_nCursor = 0;
    struct LutSink {
        CCurveTable& curve;
        void begin(int segment, int segments, ScaledPoint p1, ScaledPoint p2)
        {
            if (segment == 0)
                curve.m_lut[0] = std::uint8_t(ClampInt(int(ClampFloat(p1.y, 0.0f, 255.0f)), 0, 255));
            if (segment == segments - 1)
                curve.m_lut[255] = std::uint8_t(ClampInt(int(ClampFloat(p2.y, 0.0f, 255.0f)), 0, 255));
        }
        void sample(int index, float, float y) { curve.LineToLut(index, SampleIndex(y, 256.0f)); }
    };
    WalkSpline(256.0f, 1.0 / 99.0, 256.0f, LutSink{*this});
}

void CCurveTable::LineToLut(int index, int value)
{
    index = ClampInt(index, 0, 255);
    value = ClampInt(value, 0, 255);
    // A sample at the cursor's own index writes nothing, even if its value differs.
    if (index == m_nCursor)
        return;
    const int from = m_lut[m_nCursor];
    const int distance = std::abs(index - m_nCursor);
    const int direction = index > m_nCursor ? 1 : -1;
    for (int k = 0; k < distance; ++k)
        m_lut[m_nCursor + k * direction] = std::uint8_t(from + k * (value - from) / distance);
    m_lut[index] = std::uint8_t(value);
    m_nCursor = index;
}

float CCurveTable::LookupLut(float v, float lo, float hi) const
{
    // Example: e = 0.5 gives 127.5, so the result is halfway between m_lut[127] and m_lut[128].
    // Capping f at 254 keeps f + 1 inside the table.
    const float e = ClampFloat((v - lo) / (hi - lo), 0.0f, 1.0f);
    if (e == 1.0f)
        return m_lut[255];
    const int f = std::min(254, int(255.0f * e));
    return m_lut[f] + (255.0f * e - float(f)) * float(m_lut[f + 1] - m_lut[f]);
}

void CCurveTable::SampleToTable(float* table, int size, int steps)
{
    if (size < 1 || m_points.empty())
        return;
    // Unlike BuildLut, this reorders the stored points.
    SortPoints();
    m_nCursor = 0;
    const float top = float(size - 1);
    // The end entries use the first and last y times size, clamped to 0..size-1.
    table[0] = ClampFloat(float(size * m_points.front().y), 0.0f, top);
    table[size - 1] = ClampFloat(float(size * m_points.back().y), 0.0f, top);
    struct TableSink {
        CCurveTable& curve;
        float* table;
        int size;
        void begin(int, int, ScaledPoint, ScaledPoint) {}
        void sample(int index, float, float y) { curve.LineToTable(table, size, index, y); }
    };
    // A steps value below 10 counts as 10, and the step is 1 / (steps - 1).
    WalkSpline(float(size), 1.0 / double(std::max(steps, 10) - 1), float(size), TableSink{*this, table, size});
}

void CCurveTable::LineToTable(float* table, int size, int index, float value)
{
    const float top = float(size - 1);
    index = ClampInt(index, 0, size - 1);
    value = ClampFloat(value, 0.0f, top);
    if (index == m_nCursor)
        return;
    const float from = table[m_nCursor];
    const int distance = std::abs(index - m_nCursor);
    const int direction = index > m_nCursor ? 1 : -1;
    for (int k = 0; k < distance; ++k)
        table[m_nCursor + k * direction] = ClampFloat(from + float(k) * (value - from) / float(distance), 0.0f, top);
    table[index] = value;
    m_nCursor = index;
}
