/*
 * Rasterises filled polygons and polylines into a 24-bit R, G, B buffer, and builds ellipse and
 * Bézier point lists for callers. Each operation charges the shared work meter before or while it
 * draws. Once a charge fails, the raster is marked exhausted, stops charging and draws nothing
 * more. Fills sample pixel centres row by row. Wide strokes become rectangles and discs filled
 * together; thin strokes are Bresenham lines. Everything stays within the clip rectangle.
 */
#include "platform/kit/draw/KitRaster.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "platform/base/WorkMeter.h"

namespace {

// One polygon fill never takes more edges than this: beyond it a picture is not a real one.
constexpr std::size_t kMaxEdgesPerFill = std::size_t(1) << 20;
constexpr int kJoinPoints = 64;
// Sorting crossings or edges costs about this many filled pixels a comparison (measured: a
// row of thousands of crossings takes some fifty times as long as filling as many pixels).
constexpr std::uint64_t kWorkPerComparison = 4;
// Making a point (an ellipse's, a curve's, a stroke's segment) takes some 15 ns, as long as
// filling thirty pixels (measured).
constexpr std::uint64_t kWorkPerPoint = 32;

struct Edge {
    double x0, y0, x1, y1;
    int direction;  // +1 downwards, -1 upwards
};

struct Crossing {
    double x;
    int direction;
    bool operator<(const Crossing& other) const { return x < other.x; }
};

double SignedArea(const KitPolygonF& polygon)
{
    double area = 0.0;
    for (std::size_t i = 0, n = polygon.size(); i < n; ++i) {
        const KitPointF& a = polygon[i];
        const KitPointF& b = polygon[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    return area / 2.0;
}

// Same orientation for every piece, so the non-zero rule gives their union.
void Orient(KitPolygonF& polygon)
{
    if (SignedArea(polygon) < 0.0)
        std::reverse(polygon.begin(), polygon.end());
}

int RoundToPixel(double value)
{
    // Rounds halves up (2.5 gives 3, -2.5 gives -2) and clamps so that huge values fit an int.
    return KitClampToInt(std::floor(value + 0.5), -1000000000, 1000000000);
}

// Liang-Barsky: cuts the segment a-b to the box; false when nothing of it is inside.
bool ClipSegment(KitPointF& a, KitPointF& b, double left, double top, double right, double bottom)
{
    // t0 and t1 bound the inside part. Entering sides (p < 0) raise t0 and leaving sides lower t1.
    // A segment parallel to a side is dropped when it lies outside that side.
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - left, right - a.x, a.y - top, bottom - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const KitPointF start = a;
    a = {start.x + t0 * dx, start.y + t0 * dy};
    b = {start.x + t1 * dx, start.y + t1 * dy};
    return true;
}

// Work of sorting n items and handling each once, counted in filled pixels.
std::uint64_t SortWork(std::size_t n)
{
    // For example, 1000 items have bit_width 10, so they cost 1000 x 4 x 11 = 44000 units.
    return std::uint64_t(n) * kWorkPerComparison * (std::uint64_t(std::bit_width(n)) + 1);
}

}  // namespace

KitRaster::KitRaster(std::uint8_t* rgb, int width, int height, std::size_t stride, CWorkMeter& meter)
    : m_rgb(rgb), m_width(width), m_height(height), m_stride(stride), m_clip{0, 0, width, height}, m_meter(meter)
{
}

void KitRaster::SetClip(const KitRect& clip)
{
    // The clip stays within the picture; PutPixel and FillSpan index the buffer relying on that.
    m_clip = KitClipRect(clip, m_width, m_height);
}

bool KitRaster::Spend(std::uint64_t work)
{
    // After the first failed charge, no later charge reaches the meter and every later call
    // returns false.
    if (!m_exhausted && !m_meter.Charge(work))
        m_exhausted = true;
    return !m_exhausted;
}

bool KitRaster::SpendOnPoints(std::size_t count)
{
    return Spend(std::uint64_t(count) * kWorkPerPoint);
}

void KitRaster::PutPixel(int x, int y, KitColorRef color)
{
    if (x < m_clip.left || x >= m_clip.right || y < m_clip.top || y >= m_clip.bottom)
        return;
    std::uint8_t* p = m_rgb + std::size_t(y) * m_stride + std::size_t(x) * 3;
    p[0] = std::uint8_t(KitRedOf(color));
    p[1] = std::uint8_t(KitGreenOf(color));
    p[2] = std::uint8_t(KitBlueOf(color));
}

void KitRaster::FillSpan(int y, int left, int right, KitColorRef color)
{
    left = std::max(left, m_clip.left);
    right = std::min(right, m_clip.right);
    if (right <= left || !Spend(std::uint64_t(right - left)))
        return;
    std::uint8_t* p = m_rgb + std::size_t(y) * m_stride + std::size_t(left) * 3;
    for (int x = left; x < right; ++x, p += 3) {
        p[0] = std::uint8_t(KitRedOf(color));
        p[1] = std::uint8_t(KitGreenOf(color));
        p[2] = std::uint8_t(KitBlueOf(color));
    }
}

void KitRaster::FillPolygons(const std::vector<KitPolygonF>& polygons, bool winding, KitColorRef color)
{
    std::size_t corners = 0;
    for (const KitPolygonF& polygon : polygons)
        corners += polygon.size();
    // Too many corners also exhausts the raster, which stops all later drawing on it.
    if (corners > kMaxEdgesPerFill || !Spend(SortWork(corners))) {
        m_exhausted = true;
        return;
    }
    std::vector<Edge> edges;
    double top = INFINITY, bottom = -INFINITY;
    for (const KitPolygonF& polygon : polygons)
        for (std::size_t i = 0, n = polygon.size(); i < n; ++i) {
            const KitPointF& a = polygon[i];
            const KitPointF& b = polygon[(i + 1) % n];
            // Horizontal edges cross no row of pixel centres, so they are skipped, as are edges
            // with non-finite ends.
            if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y) || a.y == b.y)
                continue;
            edges.push_back(a.y < b.y ? Edge{a.x, a.y, b.x, b.y, 1} : Edge{b.x, b.y, a.x, a.y, -1});
            top = std::min(top, std::min(a.y, b.y));
            bottom = std::max(bottom, std::max(a.y, b.y));
        }
    if (edges.empty())
        return;
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    // Rows whose centre y + 0.5 lies in the shape's vertical range: a top of 2.3 gives ceil(1.8) =
    // row 2, whose centre is 2.5. Both ends are also kept within the clip.
    const int firstRow = std::max(m_clip.top, KitClampToInt(std::ceil(top - 0.5), -1, m_height));
    const int lastRow = std::min(m_clip.bottom - 1, KitClampToInt(std::floor(bottom - 0.5), -1, m_height));
    std::vector<const Edge*> active;
    std::vector<Crossing> crossings;
    std::size_t next = 0;
    for (int y = firstRow; y <= lastRow && !m_exhausted; ++y) {
        const double centre = y + 0.5;
        // Edges are active on [y0, y1), so a vertex where one edge ends and the next starts is
        // crossed once, not twice.
        while (next < edges.size() && edges[next].y0 <= centre)
            active.push_back(&edges[next++]);
        std::erase_if(active, [centre](const Edge* e) { return e->y1 <= centre; });
        crossings.clear();
        for (const Edge* e : active)
            crossings.push_back({e->x0 + (centre - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0), e->direction});
        // Each row is charged for sorting its crossings plus one unit, so empty rows cost too.
        if (!Spend(SortWork(active.size()) + 1))
            return;
        std::sort(crossings.begin(), crossings.end());
        int count = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            // The non-zero rule looks at the running sum of directions; even-odd looks only at the
            // parity of the count.
            count += winding ? crossings[i].direction : 1;
            const bool inside = winding ? count != 0 : (count & 1) != 0;
            if (inside) {
                // Pixels whose centres lie in [x_i, x_i+1).
                const int left = KitClampToInt(std::ceil(crossings[i].x - 0.5), -1, m_width + 1);
                // Crossings at 2.2 and 5.5 give left = ceil(1.7) = 2 and right = ceil(5.0) = 5, so
                // pixels 2 to 4 are filled. The clamp keeps values in int before FillSpan clips
                // them.
                const int right = KitClampToInt(std::ceil(crossings[i + 1].x - 0.5), -1, m_width + 1);
                FillSpan(y, left, right, color);
            }
        }
    }
}

void KitRaster::ThinLine(int x0, int y0, int x1, int y1, KitColorRef color, DashState& dash)
{
    // Bresenham's algorithm on 64-bit values. It charges max(|dx|, |dy|) + 1 units up front, one
    // for each step.
    const std::int64_t dx = std::abs(std::int64_t(x1) - x0), dy = -std::abs(std::int64_t(y1) - y0);
    if (!Spend(std::uint64_t(std::max(dx, -dy)) + 1))
        return;
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    std::int64_t error = dx + dy;
    while (x0 != x1 || y0 != y1) {  // the end point itself is not drawn
        // The dash state carries across calls, so a pattern continues over joined segments.
        // Even-numbered entries are drawn lengths and odd ones are gaps, counted in pixels.
        if (!dash.pattern) {
            PutPixel(x0, y0, color);
        } else {
            if (dash.index % 2 == 0)
                PutPixel(x0, y0, color);
            if (--dash.left <= 0) {
                dash.index = (dash.index + 1) % dash.pattern->size();
                dash.left = (*dash.pattern)[dash.index];
            }
        }
        const std::int64_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

void KitRaster::StrokePolyline(const KitPolygonF& points, bool closed, double width, KitColorRef color,
                               const std::vector<int>& dashes)
{
    if (points.empty())
        return;
    // A closed polyline also joins its last point back to the first. An open polyline of one point
    // has no segments, though a wide pen still puts a disc on it.
    const std::size_t segments = closed ? points.size() : points.size() - 1;
    if (!SpendOnPoints(segments))
        return;
    if (width <= 1.5) {
        DashState dash;
        if (!dashes.empty()) {
            dash.pattern = &dashes;
            dash.left = dashes[0];
        }
        for (std::size_t i = 0; i < segments && !m_exhausted; ++i) {
            KitPointF a = points[i];
            KitPointF b = points[(i + 1) % points.size()];
            // Cut to a margin around the clip, so that a cut end is never a visible end point.
            if (std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y) &&
                ClipSegment(a, b, m_clip.left - 2.0, m_clip.top - 2.0, m_clip.right + 2.0, m_clip.bottom + 2.0))
                ThinLine(RoundToPixel(a.x), RoundToPixel(a.y), RoundToPixel(b.x), RoundToPixel(b.y), color, dash);
        }
        return;
    }
    // Wide pens: a rectangle along every segment and a disc on every point (round joins and
    // ends), around the pixel centres the points name.
    const double half = width / 2.0;
    // Counts 4 corners for each rectangle and at most kJoinPoints for each disc, checked against
    // the same cap as a fill.
    const std::size_t corners = segments * 4 + points.size() * kJoinPoints;
    if (corners > kMaxEdgesPerFill || !SpendOnPoints(corners)) {
        m_exhausted = true;
        return;
    }
    KitPolygonF centres = points;
    // Points name pixels, whose centres lie half a pixel further on, and the filler samples
    // centres.
    for (KitPointF& p : centres)
        p = {p.x + 0.5, p.y + 0.5};
    std::vector<KitPolygonF> pieces;
    for (std::size_t i = 0; i < segments; ++i) {
        const KitPointF& a = centres[i];
        const KitPointF& b = centres[(i + 1) % centres.size()];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length > 0.0) {
            // The segment's normal, scaled to half the width. A width of 4 from (0.5, 0.5) to
            // (10.5, 0.5) gives (0, 2), a rectangle from y = -1.5 to y = 2.5.
            const double nx = -(b.y - a.y) / length * half, ny = (b.x - a.x) / length * half;
            pieces.push_back({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}});
        }
    }
    for (const KitPointF& p : centres)
        pieces.push_back(KitEllipsePolygon(p.x - half, p.y - half, p.x + half, p.y + half, kJoinPoints));
    for (KitPolygonF& piece : pieces)
        Orient(piece);
    FillPolygons(pieces, true, color);
}

KitPolygonF KitEllipsePolygon(double left, double top, double right, double bottom, int maxPoints)
{
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    const double rx = std::fabs(right - left) / 2.0, ry = std::fabs(bottom - top) / 2.0;
    // Enough points that the chords stay within a fraction of a pixel of the curve.
    const double radius = std::min(std::max(rx, ry), 1.0e5);
    // With pi x sqrt(8r) points, each chord sags about r x pi^2 / (2 x count^2) = 1/16 pixel from
    // the curve. Radius 50 gives 63 points and radius 2 gives 13. The count is never below 8, nor
    // above maxPoints when that exceeds 8.
    const int count = KitClampToInt(std::ceil(std::numbers::pi * std::sqrt(radius * 8.0)), 8, std::max(8, maxPoints));
    KitPolygonF points(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / count;
        points[std::size_t(i)] = {cx + rx * std::cos(angle), cy + ry * std::sin(angle)};
    }
    return points;
}

void KitAppendBezier(KitPolygonF& points, KitPointF p0, KitPointF p1, KitPointF p2, KitPointF p3)
{
    // p0 is not appended, so the caller's previous point serves as the start; the last point
    // appended is exactly p3, at t = 1.
    for (int i = 1; i <= kKitBezierSteps; ++i) {
        const double t = double(i) / kKitBezierSteps, u = 1.0 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        points.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
    }
}
