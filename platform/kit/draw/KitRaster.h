#pragma once
// Aliased drawing of filled polygons and stroked lines into 24-bit R, G, B pixels, clipped
// to a rectangle, its work charged on the read's work meter so that no input can make drawing
// take unbounded time. Pixels whose centres lie inside a polygon are filled, so a fill's integer vertices
// lie on pixel corners; the points of a stroke name pixel centres.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/kit/KitColor.h"
#include "platform/kit/KitNumeric.h"
#include "platform/kit/draw/KitRect.h"

class CWorkMeter;

struct KitPointF {
    double x = 0.0;
    double y = 0.0;
};

using KitPolygonF = std::vector<KitPointF>;

class KitRaster {
public:
    // A unit of work is about one filled pixel.
    KitRaster(std::uint8_t* rgb, int width, int height, std::size_t stride, CWorkMeter& meter);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetClip(const KitRect& clip);
    const KitRect& Clip() const { return m_clip; }

    // winding: non-zero rule, else alternate (even-odd).
    void FillPolygons(const std::vector<KitPolygonF>& polygons, bool winding, KitColorRef color);
    // A line of the given width in pixels (1 or less: one-pixel line without its last point).
    // dashes, for one-pixel lines: lengths in pixels of drawn and skipped stretches in turn,
    // starting afresh with each call; empty for a solid line.
    void StrokePolyline(const KitPolygonF& points, bool closed, double width, KitColorRef color,
                        const std::vector<int>& dashes = {});
    void PutPixel(int x, int y, KitColorRef color);

    // Charges work done outside the raster (such as copying bitmaps) on the meter; false once
    // the meter has stopped.
    bool Spend(std::uint64_t work);
    // Charges making, transforming or storing count points.
    bool SpendOnPoints(std::size_t count);
    // True once the meter stopped (over its budget, or the read cancelled) or a shape had far
    // more edges than any real picture; drawing then stops.
    bool Exhausted() const { return m_exhausted; }

private:
    struct DashState {
        const std::vector<int>* pattern = nullptr;
        std::size_t index = 0;
        int left = 0;
    };
    void ThinLine(int x0, int y0, int x1, int y1, KitColorRef color, DashState& dash);
    void FillSpan(int y, int left, int right, KitColorRef color);

    std::uint8_t* m_rgb;
    int m_width;
    int m_height;
    std::size_t m_stride;
    KitRect m_clip;
    CWorkMeter& m_meter;
    bool m_exhausted = false;
};

// Points along an ellipse inscribed in the box (left, top)-(right, bottom), at most maxPoints.
KitPolygonF KitEllipsePolygon(double left, double top, double right, double bottom, int maxPoints = 4096);
// Appends the kKitBezierSteps points of a cubic Bezier from p0 to p3 (p0 itself excluded).
inline constexpr int kKitBezierSteps = 16;
void KitAppendBezier(KitPolygonF& points, KitPointF p0, KitPointF p1, KitPointF p2, KitPointF p3);
