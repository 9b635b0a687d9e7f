/*
 * Renders an in-memory enhanced metafile onto a white 24-bit picture. KitRenderEmfRecords parses
 * the header, sizes and allocates the picture, and walks records by their size fields, passing
 * each after the header to EmfPlayer::Play until the end-of-file record. Play offers a record to
 * handlers for DC state, objects, paths, drawing and bitmaps in turn. The handlers share the
 * player's DC state, saved-state stack, object table and path. Every coordinate goes through
 * ToPixels, and work is charged on the raster's meter per record, point and copied pixel, so a
 * file asking too much fails as unsupported.
 */
#include "platform/kit/codecs/emf/KitEmfRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "platform/base/SizeLimits.h"
#include "platform/base/WorkMeter.h"
#include "platform/kit/KitError.h"
#include "platform/kit/codecs/KitDib.h"
#include "platform/kit/codecs/emf/KitEmfPath.h"
#include "platform/kit/draw/KitRaster.h"
#include "platform/kit/io/KitByteOrder.h"

namespace {

// Record types.
enum : std::uint32_t {
    EMR_HEADER = 1, EMR_POLYBEZIER = 2, EMR_POLYGON = 3, EMR_POLYLINE = 4, EMR_POLYBEZIERTO = 5,
    EMR_POLYLINETO = 6, EMR_POLYPOLYLINE = 7, EMR_POLYPOLYGON = 8, EMR_SETWINDOWEXTEX = 9,
    EMR_SETWINDOWORGEX = 10, EMR_SETVIEWPORTEXTEX = 11, EMR_SETVIEWPORTORGEX = 12, EMR_SETBRUSHORGEX = 13,
    EMR_EOF = 14, EMR_SETPIXELV = 15, EMR_SETMAPPERFLAGS = 16, EMR_SETMAPMODE = 17, EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19, EMR_SETROP2 = 20, EMR_SETSTRETCHBLTMODE = 21, EMR_SETTEXTALIGN = 22,
    EMR_SETCOLORADJUSTMENT = 23, EMR_SETTEXTCOLOR = 24, EMR_SETBKCOLOR = 25, EMR_MOVETOEX = 27,
    EMR_SETMETARGN = 28, EMR_INTERSECTCLIPRECT = 30, EMR_SAVEDC = 33, EMR_RESTOREDC = 34,
    EMR_SETWORLDTRANSFORM = 35, EMR_MODIFYWORLDTRANSFORM = 36, EMR_SELECTOBJECT = 37, EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39, EMR_DELETEOBJECT = 40, EMR_ELLIPSE = 42, EMR_RECTANGLE = 43,
    EMR_ROUNDRECT = 44, EMR_SELECTPALETTE = 48, EMR_CREATEPALETTE = 49, EMR_SETPALETTEENTRIES = 50,
    EMR_RESIZEPALETTE = 51, EMR_REALIZEPALETTE = 52, EMR_LINETO = 54, EMR_SETARCDIRECTION = 57,
    EMR_SETMITERLIMIT = 58, EMR_BEGINPATH = 59, EMR_ENDPATH = 60, EMR_CLOSEFIGURE = 61, EMR_FILLPATH = 62,
    EMR_STROKEANDFILLPATH = 63, EMR_STROKEPATH = 64, EMR_FLATTENPATH = 65, EMR_ABORTPATH = 68,
    EMR_GDICOMMENT = 70, EMR_EXTSELECTCLIPRGN = 75, EMR_BITBLT = 76, EMR_STRETCHBLT = 77,
    EMR_SETDIBITSTODEVICE = 80, EMR_STRETCHDIBITS = 81, EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_POLYBEZIER16 = 85, EMR_POLYGON16 = 86, EMR_POLYLINE16 = 87, EMR_POLYBEZIERTO16 = 88,
    EMR_POLYLINETO16 = 89, EMR_POLYPOLYLINE16 = 90, EMR_POLYPOLYGON16 = 91, EMR_CREATEMONOBRUSH = 93,
    EMR_CREATEDIBPATTERNBRUSHPT = 94, EMR_EXTCREATEPEN = 95, EMR_SETICMMODE = 98, EMR_COLORCORRECTPALETTE = 111,
    EMR_SETLAYOUT = 115,
};

// The header record carries this value at offset 40.
constexpr std::uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr std::size_t kHeaderMinBytes = 88;
// Raster operations Blit follows: copy the bitmap, fill with the brush, fill black, fill white.
constexpr std::uint32_t kSrcCopy = 0x00CC0020, kPatCopy = 0x00F00021, kBlackness = 0x00000042,
                        kWhiteness = 0x00FF0062;
// A SaveDC beyond this many saved states makes the file corrupt.
constexpr int kMaxSavedStates = 1024;
// Reading and dispatching a record costs about as much as filling this many pixels.
constexpr std::uint64_t kWorkPerRecord = 16;
// A pixel copied or stretched from a bitmap costs a few times a pixel of a filled span; an
// ordinary drawing may cover its picture with bitmaps several times over.
constexpr std::uint64_t kWorkPerCopiedPixel = 3;
// Extended (EMF+) records ride in comments; their header says whether GDI records follow too.
constexpr std::uint32_t kEmfPlusIdentifier = 0x2B464D45;  // "EMF+"
constexpr std::uint32_t kEmfPlusHeader = 0x4001;

// Fields of one record, each read only when it lies inside the record.
class Record {
public:
    // m_size is the record's own size; Type reads the first four bytes unchecked, which the record
    // walk guarantees by requiring at least 8.
    Record(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint32_t Type() const { return KitLe32(m_data); }
    std::size_t Size() const { return m_size; }
    // Written so offset + bytes cannot overflow: in a 20-byte record Has(16, 4) holds and Has(18,
    // 4) does not. Reads that fail it give 0.
    bool Has(std::size_t offset, std::size_t bytes) const { return offset <= m_size && bytes <= m_size - offset; }
    std::uint32_t U32(std::size_t offset) const { return Has(offset, 4) ? KitLe32(m_data + offset) : 0; }
    std::int32_t I32(std::size_t offset) const { return std::int32_t(U32(offset)); }
    std::int16_t I16(std::size_t offset) const { return Has(offset, 2) ? KitLeI16(m_data + offset) : 0; }
    float F32(std::size_t offset) const
    {
        const std::uint32_t bits = U32(offset);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        // NaN and infinities read as 0, so a transform never carries them into coordinates.
        return std::isfinite(value) ? value : 0.0f;
    }
    // Unchecked; callers test Has first.
    const std::uint8_t* At(std::size_t offset) const { return m_data + offset; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
};

// None marks an empty slot; Other marks fonts and palettes, which select without effect;
// UnsupportedBrush marks pens and brushes that can be created but not drawn with, so only
// selecting them fails.
enum class ObjectKind { None, Pen, Brush, Other, UnsupportedBrush };

struct GdiObject {
    ObjectKind kind = ObjectKind::None;
    bool visible = true;  // false for null pens and hollow brushes
    double width = 0.0;   // pens: logical width, 0 for one pixel
    // Cosmetic pens draw one pixel wide whatever their width.
    bool cosmetic = true;
    KitColorRef color = 0;
    int style = 0;        // pens: the line style, solid 0
};

// Dash patterns of the line styles on one-pixel lines (drawn, skipped, ... in pixels).
const std::vector<int>& DashesOf(int style)
{
    // An empty pattern means solid, so styles 0, 5, 6, 7 and any unknown style draw solid.
    static const std::vector<int> kSolid, kDash{18, 6}, kDot{3, 3}, kDashDot{9, 6, 3, 6},
        kDashDotDot{9, 3, 3, 3, 3, 3}, kAlternate{1, 1};
    switch (style) {
    case 1:
        return kDash;
    case 2:
        return kDot;
    case 3:
        return kDashDot;
    case 4:
        return kDashDotDot;
    case 8:
        return kAlternate;
    default:
        return kSolid;
    }
}

bool IsDashed(int style)
{
    return !DashesOf(style).empty();
}

// Defaults: text mapping, unit extents, identity transform, black pen, white brush, alternate
// filling and no clip.
struct DcState {
    std::uint32_t mapMode = 1;
    double windowOrgX = 0, windowOrgY = 0, windowExtX = 1, windowExtY = 1;
    double viewportOrgX = 0, viewportOrgY = 0, viewportExtX = 1, viewportExtY = 1;
    // A 2x3 matrix: x' = x*f[0] + y*f[2] + f[4], y' = x*f[1] + y*f[3] + f[5].
    double xform[6] = {1, 0, 0, 1, 0, 0};
    GdiObject pen{ObjectKind::Pen, true, 0.0, true, KitRgb(0, 0, 0)};
    GdiObject brush{ObjectKind::Brush, true, 0.0, true, KitRgb(255, 255, 255)};
    bool winding = false;
    bool clipped = false;
    KitRect clip;
    KitPointF position;
};

class EmfPlayer {
public:
    // One object slot per header handle; slot 0 is never used, since slot() refuses index 0.
    EmfPlayer(const KitEmfHeader& header, KitRaster& raster, double scaleX, double scaleY)
        : m_header(header), m_raster(raster), m_scaleX(scaleX), m_scaleY(scaleY), m_objects(header.handles)
    {
    }

    // The kit error for the record, KIT_OK to go on.
    int Play(const Record& r);

private:
    int PlayState(const Record& r, bool& handled);
    int PlayObject(const Record& r, bool& handled);
    int PlayDrawing(const Record& r, bool& handled);
    int PlayPath(const Record& r, bool& handled);
    int PlayBitmap(const Record& r, bool& handled);

    KitPointF ToPixels(double x, double y) const;
    double PenWidthInPixels() const;
    void ScaleOf(double& sx, double& sy) const;
    int ReadPoints(const Record& r, std::size_t pointsAt, bool small, std::uint32_t count, KitPolygonF& points);
    int Polys(const Record& r, bool small, bool closed);
    int SimplePoly(const Record& r, bool small);
    int Draw(std::vector<KitPolygonF> figures, bool closed, bool fill, bool stroke);
    int ContinueFigure(KitPolygonF::const_iterator first, KitPolygonF::const_iterator last);
    int Shape(const Record& r);
    int Blit(const Record& r);
    int SelectStock(std::uint32_t index);
    void ApplyClip();

    const KitEmfHeader& m_header;
    KitRaster& m_raster;
    double m_scaleX, m_scaleY;
    std::vector<GdiObject> m_objects;
    DcState m_dc;
    std::vector<DcState> m_saved;
    bool m_inPath = false;
    KitEmfPath m_path;
};

// Device pixels per logical unit. Modes 2 to 6 take a fixed number of millimetres per unit times
// the header's pixels per millimetre, y negated because they count y upwards: mode 2 at 4 pixels
// per mm gives 0.4 and -0.4. Modes 7 and 8 divide viewport by window extents, a zero window extent
// counting as a ratio of 1.
void EmfPlayer::ScaleOf(double& sx, double& sy) const
{
    const DcState& dc = m_dc;
    switch (dc.mapMode) {
    case 1:  // text: one unit a device pixel
        sx = sy = 1.0;
        break;
    case 2: case 3: case 4: case 5: case 6: {  // metric and English units, y upwards
        static const double kMm[] = {0.1, 0.01, 0.254, 0.0254, 25.4 / 1440.0};
        const double mm = kMm[dc.mapMode - 2];
        sx = mm * m_header.pixelsPerMmX;
        sy = -mm * m_header.pixelsPerMmY;
        break;
    }
    default: {  // isotropic and anisotropic
        sx = dc.windowExtX != 0 ? dc.viewportExtX / dc.windowExtX : 1.0;
        sy = dc.windowExtY != 0 ? dc.viewportExtY / dc.windowExtY : 1.0;
        // Mode 7 takes the smaller magnitude on both axes and keeps each sign: 2 and -0.5 become
        // 0.5 and -0.5.
        if (dc.mapMode == 7) {
            const double m = std::min(std::fabs(sx), std::fabs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
    }
    }
}

// Logical point to picture pixel: world transform, then window origin to viewport origin at the
// ScaleOf scale, then the frame's top-left subtracted and the output scale applied. With identity
// transform, text mode, zero origins, frameLeft 10 and m_scaleX 2, x = 15 lands at (15 - 10) * 2 =
// 10.
KitPointF EmfPlayer::ToPixels(double x, double y) const
{
    const double* f = m_dc.xform;
    const double wx = x * f[0] + y * f[2] + f[4];
    const double wy = x * f[1] + y * f[3] + f[5];
    double sx, sy;
    ScaleOf(sx, sy);
    const double dx = (wx - m_dc.windowOrgX) * sx + m_dc.viewportOrgX;
    const double dy = (wy - m_dc.windowOrgY) * sy + m_dc.viewportOrgY;
    return {(dx - m_header.frameLeft) * m_scaleX, (dy - m_header.frameTop) * m_scaleY};
}

// Cosmetic and zero-width pens are one pixel; otherwise the width is the mapped length of a
// horizontal segment that wide, so transform and mapping scale it: width 3 at output scale 2 in
// text mode gives 6.
double EmfPlayer::PenWidthInPixels() const
{
    const GdiObject& pen = m_dc.pen;
    if (pen.cosmetic || pen.width <= 0)
        return 1.0;
    const KitPointF a = ToPixels(0, 0), b = ToPixels(pen.width, 0);
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Points are 16-bit pairs (4 bytes) or 32-bit pairs (8 bytes) from pointsAt. A list past the
// record is corrupt; one over kKitEmfMaxPoints or the raster's point budget is unsupported. Points
// are mapped as read, with the state current at this record.
int EmfPlayer::ReadPoints(const Record& r, std::size_t pointsAt, bool small, std::uint32_t count, KitPolygonF& points)
{
    const std::size_t pointBytes = small ? 4 : 8;
    if (!r.Has(pointsAt, std::size_t(count) * pointBytes))
        return KIT_ERR_CORRUPT;
    if (count > kKitEmfMaxPoints || !m_raster.SpendOnPoints(count))
        return KIT_ERR_UNSUPPORTED;
    points.clear();
    points.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = pointsAt + std::size_t(i) * pointBytes;
        const double x = small ? r.I16(at) : r.I32(at);
        const double y = small ? r.I16(at + 2) : r.I32(at + 4);
        points.push_back(ToPixels(x, y));
    }
    return KIT_OK;
}

// Draws the figures, or adds them to the path while one is being built.
int EmfPlayer::Draw(std::vector<KitPolygonF> figures, bool closed, bool fill, bool stroke)
{
    // In a path the fill and stroke flags do not apply: figures go in with their closed flag and
    // wait for a fill or stroke path record.
    if (m_inPath) {
        for (KitPolygonF& figure : figures)
            if (!m_path.AddFigure(std::move(figure), closed))
                return KIT_ERR_UNSUPPORTED;
        return KIT_OK;
    }
    // Outside a path all figures are filled as one set with the brush and fill mode, then each is
    // stroked with the pen's width and dash pattern.
    if (fill && m_dc.brush.visible)
        m_raster.FillPolygons(figures, m_dc.winding, m_dc.brush.color);
    if (stroke && m_dc.pen.visible)
        for (const KitPolygonF& figure : figures)
            m_raster.StrokePolyline(figure, closed, PenWidthInPixels(), m_dc.pen.color, DashesOf(m_dc.pen.style));
    return KIT_OK;
}

// Carries on the path's open figure.
int EmfPlayer::ContinueFigure(KitPolygonF::const_iterator first, KitPolygonF::const_iterator last)
{
    return m_path.Extend(first, last) ? KIT_OK : KIT_ERR_UNSUPPORTED;
}

// Polygon, polyline and Bezier records with one point list.
int EmfPlayer::SimplePoly(const Record& r, bool small)
{
    // The count is at offset 24 and the points from 28; the 16 bytes after the record's type and
    // size are not read.
    const std::uint32_t type = r.Type();
    const std::uint32_t count = r.U32(24);
    KitPolygonF points;
    if (const int error = ReadPoints(r, 28, small, count, points))
        return error;
    // ReadPoints has already checked the list, so an empty one draws nothing and leaves the
    // position as it was.
    if (count == 0)
        return KIT_OK;
    const bool bezier = type == EMR_POLYBEZIER || type == EMR_POLYBEZIER16 || type == EMR_POLYBEZIERTO ||
                        type == EMR_POLYBEZIERTO16;
    const bool continues = type == EMR_POLYBEZIERTO || type == EMR_POLYBEZIERTO16 || type == EMR_POLYLINETO ||
                           type == EMR_POLYLINETO16;
    // The To forms start at the current position, mapped with the present state.
    if (continues)
        points.insert(points.begin(), ToPixels(m_dc.position.x, m_dc.position.y));
    if (bezier) {
        // A Bezier list needs 1 + 3k points: 7 points make two curves, and PolyBezierTo with 3
        // points has 4 once the position is prepended.
        if ((points.size() - 1) % 3 != 0)
            return KIT_ERR_CORRUPT;
        // Each curve flattens to kKitBezierSteps points after the shared start, so the total is
        // known and charged before building.
        const std::size_t curvePoints = 1 + (points.size() - 1) / 3 * kKitBezierSteps;
        if (curvePoints > kKitEmfMaxPoints || !m_raster.SpendOnPoints(curvePoints))
            return KIT_ERR_UNSUPPORTED;
        KitPolygonF curve{points[0]};
        curve.reserve(curvePoints);
        // Each cubic segment starts at curve's last point and takes the next three points in
        // order.
        for (std::size_t i = 1; i + 2 < points.size(); i += 3)
            KitAppendBezier(curve, curve.back(), points[i], points[i + 1], points[i + 2]);
        points = std::move(curve);
    }
    if (continues) {
        // The new position is the last point in logical units, read again from the record rather
        // than from the mapped points: for 3 16-bit points it sits at 28 + 2 * 4 = 36.
        const std::size_t last = (count - 1) * (small ? 4 : 8) + 28;
        m_dc.position = {double(small ? r.I16(last) : r.I32(last)), double(small ? r.I16(last + 2) : r.I32(last + 4))};
        // In a path with an open figure the To forms extend that figure, dropping the prepended
        // position; otherwise they draw, or start a figure, like the plain forms.
        if (m_inPath && m_path.HasOpenFigure())
            return ContinueFigure(points.begin() + 1, points.end());
    }
    const bool polygon = type == EMR_POLYGON || type == EMR_POLYGON16;
    // Only polygons are closed and filled; polylines and Beziers are stroked open.
    return Draw({std::move(points)}, polygon, polygon, true);
}

int EmfPlayer::Polys(const Record& r, bool small, bool closed)
{
    // Figure count at 24, total point count at 28, one count per figure from 32, then the points.
    const std::uint32_t polyCount = r.U32(24);
    const std::uint32_t pointCount = r.U32(28);
    // The per-figure counts must lie in the record; figures plus points are then held within
    // kKitEmfMaxPoints and the figures charged to the point budget.
    if (!r.Has(32, std::size_t(polyCount) * 4))
        return KIT_ERR_CORRUPT;
    // Each figure costs as much as a point.
    if (polyCount > kKitEmfMaxPoints - std::min<std::size_t>(pointCount, kKitEmfMaxPoints) ||
        !m_raster.SpendOnPoints(polyCount))
        return KIT_ERR_UNSUPPORTED;
    KitPolygonF all;
    if (const int error = ReadPoints(r, 32 + std::size_t(polyCount) * 4, small, pointCount, all))
        return error;
    std::vector<KitPolygonF> figures;
    std::size_t used = 0;
    for (std::uint32_t i = 0; i < polyCount; ++i) {
        const std::uint32_t n = r.U32(32 + std::size_t(i) * 4);
        // Figures take consecutive runs of the list: counts 3 and 2 over 5 points take points 0 to
        // 2 and 3 to 4. A count past the points left is corrupt, and points left over are not
        // drawn.
        if (n > all.size() - used)
            return KIT_ERR_CORRUPT;
        figures.emplace_back(all.begin() + std::ptrdiff_t(used), all.begin() + std::ptrdiff_t(used + n));
        used += n;
    }
    // One flag both closes and fills: polypolygons do both, polypolylines neither.
    return Draw(std::move(figures), closed, closed, true);
}

// Rectangles, rounded rectangles and ellipses, given by their bounding box.
int EmfPlayer::Shape(const Record& r)
{
    if (!r.Has(8, 16))
        return KIT_ERR_CORRUPT;
    // Box corners at offsets 8 to 20, in logical units.
    double left = r.I32(8), top = r.I32(12), right = r.I32(16), bottom = r.I32(20);
    KitPolygonF logical;
    if (r.Type() == EMR_ELLIPSE) {
        logical = KitEllipsePolygon(left, top, right, bottom);
    } else if (r.Type() == EMR_ROUNDRECT && r.Has(24, 8)) {
        // Corner radii are half the record's corner width and height, at most half the box; the
        // box is then ordered left-top to right-bottom.
        const double rx = std::min(std::fabs(r.I32(24)) / 2.0, std::fabs(right - left) / 2.0);
        const double ry = std::min(std::fabs(r.I32(28)) / 2.0, std::fabs(bottom - top) / 2.0);
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
        // Quarter ellipses in the corners, taken from one ellipse of the corner size.
        const KitPolygonF corner = KitEllipsePolygon(-rx, -ry, rx, ry);
        // The corner ellipse is cut into four runs of corner.size() / 4 points, run q centred on
        // cx[q], cy[q].
        const std::size_t quarter = corner.size() / 4;
        const double cx[4] = {right - rx, left + rx, left + rx, right - rx};
        const double cy[4] = {bottom - ry, bottom - ry, top + ry, top + ry};
        // Each run takes one point past its quarter so corners join by straight edges; the index
        // wraps, so with 64 points run 3 takes 48 to 64 and point 64 is point 0.
        for (int q = 0; q < 4; ++q)
            for (std::size_t i = q * quarter; i <= (q + 1) * quarter && i < corner.size() + 1; ++i) {
                const KitPointF& p = corner[i % corner.size()];
                logical.push_back({cx[q] + p.x, cy[q] + p.y});
            }
    } else {
        logical = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    }
    // The outline's points are charged before they are mapped.
    if (!m_raster.SpendOnPoints(logical.size()))
        return KIT_ERR_UNSUPPORTED;
    KitPolygonF outline;
    for (const KitPointF& p : logical)
        outline.push_back(ToPixels(p.x, p.y));
    // Outside a path, with a pen of at most 1.5 pixels and no rotation or shear, the full outline
    // is filled and a one-pixel stroke drawn along a copy shrunk toward the top-left.
    if (!m_inPath && PenWidthInPixels() <= 1.5 && m_dc.xform[1] == 0 && m_dc.xform[2] == 0) {
        // The right and bottom edges are not part of the shape: a thin outline runs just inside them.
        double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
        for (const KitPointF& p : outline) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        // The factor pulls the far edges in one pixel: x from 10 to 20 gives 0.9, so 20 maps to
        // 19. Spans of a pixel or less stay as they are.
        const double sx = maxX - minX > 1 ? (maxX - minX - 1) / (maxX - minX) : 1.0;
        const double sy = maxY - minY > 1 ? (maxY - minY - 1) / (maxY - minY) : 1.0;
        KitPolygonF inner;
        for (const KitPointF& p : outline)
            inner.push_back({minX + (p.x - minX) * sx, minY + (p.y - minY) * sy});
        if (m_dc.brush.visible)
            m_raster.FillPolygons({outline}, false, m_dc.brush.color);
        if (m_dc.pen.visible)
            m_raster.StrokePolyline(inner, true, 1.0, m_dc.pen.color, DashesOf(m_dc.pen.style));
        return KIT_OK;
    }
    // Paths, thicker pens and rotated transforms take the general closed drawing.
    return Draw({std::move(outline)}, true, true, true);
}

// Stock objects by number: 0 to 4 solid brushes from white through greys to black, 5 a hollow
// brush, 6 and 7 white and black pens, 8 a null pen, 18 and 19 a white brush and a black pen.
// Numbers 9 to 17 change nothing; above 19 is corrupt.
int EmfPlayer::SelectStock(std::uint32_t index)
{
    const KitColorRef brushes[] = {KitRgb(255, 255, 255), KitRgb(192, 192, 192), KitRgb(128, 128, 128),
                                   KitRgb(64, 64, 64), KitRgb(0, 0, 0)};
    if (index <= 4)
        m_dc.brush = GdiObject{ObjectKind::Brush, true, 0.0, true, brushes[index]};
    else if (index == 5)
        m_dc.brush = GdiObject{ObjectKind::Brush, false, 0.0, true, 0};
    else if (index == 6 || index == 7)
        m_dc.pen = GdiObject{ObjectKind::Pen, true, 0.0, true, index == 6 ? KitRgb(255, 255, 255) : KitRgb(0, 0, 0)};
    else if (index == 8)
        m_dc.pen = GdiObject{ObjectKind::Pen, false, 0.0, true, 0};
    else if (index == 18)
        m_dc.brush = GdiObject{ObjectKind::Brush, true, 0.0, true, KitRgb(255, 255, 255)};
    else if (index == 19)
        m_dc.pen = GdiObject{ObjectKind::Pen, true, 0.0, true, KitRgb(0, 0, 0)};
    else if (index > 19)
        return KIT_ERR_CORRUPT;
    return KIT_OK;  // fonts and the default palette change nothing drawn here
}

// Each object record carries its table index at offset 8; records of other types return with
// handled false.
int EmfPlayer::PlayObject(const Record& r, bool& handled)
{
    handled = true;
    const std::uint32_t type = r.Type();
    const std::uint32_t index = r.U32(8);
    // Index 0 and indices past the header's handle count have no slot.
    auto slot = [&]() -> GdiObject* { return index > 0 && index < m_objects.size() ? &m_objects[index] : nullptr; };
    switch (type) {
    case EMR_CREATEPEN: {  // style, width (x), colour
        GdiObject* object = slot();
        if (!object || !r.Has(12, 16))
            return KIT_ERR_CORRUPT;
        // Style is the low four bits and style 5 makes the pen invisible; the width at offset 16
        // sets its width, 0 making it cosmetic, and the colour at 24 is taken as 24 bits.
        const std::uint32_t style = r.U32(12) & 0xF;
        *object = GdiObject{ObjectKind::Pen, style != 5, std::fabs(double(r.I32(16))), r.I32(16) == 0,
                            r.U32(24) & 0xFFFFFF, int(style)};
        return KIT_OK;
    }
    case EMR_EXTCREATEPEN: {  // offsets of a bitmap, then style, width, brush style, colour, hatch
        GdiObject* object = slot();
        if (!object || !r.Has(28, 16))
            return KIT_ERR_CORRUPT;
        const std::uint32_t style = r.U32(28);
        const std::uint32_t brushStyle = r.U32(36);
        // Style at 28, width at 32, brush style at 36, colour at 40. Bit 16 of the style marks a
        // geometric pen, whose width is mapped; line style 5 or brush style 1 makes the pen
        // invisible.
        const bool geometric = (style & 0x00010000) != 0;
        const int lineStyle = int(style & 0xF);
        // Pattern brushes, user-defined dashes and dashed wide pens are not drawn here.
        if ((brushStyle != 0 && brushStyle != 1) || lineStyle == 7 || (geometric && IsDashed(lineStyle))) {
            *object = GdiObject{ObjectKind::UnsupportedBrush};
            return KIT_OK;
        }
        *object = GdiObject{ObjectKind::Pen, lineStyle != 5 && brushStyle != 1, double(r.U32(32)), !geometric,
                            r.U32(40) & 0xFFFFFF, lineStyle};
        return KIT_OK;
    }
    case EMR_CREATEBRUSHINDIRECT: {  // style, colour, hatch
        GdiObject* object = slot();
        if (!object || !r.Has(12, 12))
            return KIT_ERR_CORRUPT;
        const std::uint32_t style = r.U32(12);
        // Style 0 is a visible solid brush and 1 a hollow one; any other style can be created but
        // not drawn with.
        if (style == 0 || style == 1)
            *object = GdiObject{ObjectKind::Brush, style == 0, 0.0, true, r.U32(16) & 0xFFFFFF};
        else
            *object = GdiObject{ObjectKind::UnsupportedBrush};
        return KIT_OK;
    }
    // Pattern brushes take their slot so selecting one reports KIT_ERR_UNSUPPORTED rather than a
    // missing object.
    case EMR_CREATEMONOBRUSH:
    case EMR_CREATEDIBPATTERNBRUSHPT:
        if (!slot())
            return KIT_ERR_CORRUPT;
        *slot() = GdiObject{ObjectKind::UnsupportedBrush};
        return KIT_OK;
    // Fonts and palettes take their slot so selecting them succeeds and changes nothing.
    case EMR_EXTCREATEFONTINDIRECTW:
    case EMR_CREATEPALETTE:
        if (!slot())
            return KIT_ERR_CORRUPT;
        *slot() = GdiObject{ObjectKind::Other};
        return KIT_OK;
    case EMR_SELECTOBJECT: {
        // A set high bit names a stock object by the remaining bits.
        if (index & 0x80000000u)
            return SelectStock(index & 0x7FFFFFFFu);
        GdiObject* object = slot();
        if (!object || object->kind == ObjectKind::None)
            return KIT_ERR_CORRUPT;
        if (object->kind == ObjectKind::UnsupportedBrush)
            return KIT_ERR_UNSUPPORTED;
        // The object is copied into the DC, so deleting its slot later leaves the selected pen or
        // brush in use; Other kinds change nothing.
        if (object->kind == ObjectKind::Pen)
            m_dc.pen = *object;
        else if (object->kind == ObjectKind::Brush)
            m_dc.brush = *object;
        return KIT_OK;
    }
    // Deleting empties the slot; an index with no slot is ignored.
    case EMR_DELETEOBJECT:
        if (GdiObject* object = slot())
            *object = GdiObject{};
        return KIT_OK;
    default:
        handled = false;
        return KIT_OK;
    }
}

// The raster's clip follows the DC's: its rectangle while clipped, otherwise the whole picture.
void EmfPlayer::ApplyClip()
{
    m_raster.SetClip(m_dc.clipped ? m_dc.clip : KitRect{0, 0, m_raster.Width(), m_raster.Height()});
}

// Records that change only DC state; others return with handled false.
int EmfPlayer::PlayState(const Record& r, bool& handled)
{
    handled = true;
    DcState& dc = m_dc;
    switch (r.Type()) {
    case EMR_SETWINDOWEXTEX:
        // Extents and origins are stored in logical units and apply from the next ToPixels; points
        // already mapped, in the path too, keep their old mapping.
        dc.windowExtX = r.I32(8), dc.windowExtY = r.I32(12);
        return KIT_OK;
    case EMR_SETWINDOWORGEX:
        dc.windowOrgX = r.I32(8), dc.windowOrgY = r.I32(12);
        return KIT_OK;
    case EMR_SETVIEWPORTEXTEX:
        dc.viewportExtX = r.I32(8), dc.viewportExtY = r.I32(12);
        return KIT_OK;
    case EMR_SETVIEWPORTORGEX:
        dc.viewportOrgX = r.I32(8), dc.viewportOrgY = r.I32(12);
        return KIT_OK;
    case EMR_SETMAPMODE: {
        const std::uint32_t mode = r.U32(8);
        if (mode < 1 || mode > 8)
            return KIT_ERR_CORRUPT;
        dc.mapMode = mode;
        return KIT_OK;
    }
    case EMR_SETPOLYFILLMODE:
        // Fill mode 2 is winding, any other value alternate.
        dc.winding = r.U32(8) == 2;
        return KIT_OK;
    case EMR_MOVETOEX:
        // The position is kept in logical units; in a path a move starts a new open one-point
        // figure.
        dc.position = {double(r.I32(8)), double(r.I32(12))};
        if (m_inPath && !m_path.AddFigure({ToPixels(dc.position.x, dc.position.y)}, false))
            return KIT_ERR_UNSUPPORTED;
        return KIT_OK;
    case EMR_SETWORLDTRANSFORM:
    case EMR_MODIFYWORLDTRANSFORM: {
        if (!r.Has(8, 24))
            return KIT_ERR_CORRUPT;
        double m[6];
        for (int i = 0; i < 6; ++i)
            m[i] = r.F32(8 + 4 * std::size_t(i));
        // SetWorldTransform replaces the matrix (mode 4); the modify record takes its mode at
        // offset 32, after the six floats at 8 to 28.
        const std::uint32_t mode = r.Type() == EMR_SETWORLDTRANSFORM ? 4 : r.U32(32);
        double* f = dc.xform;
        if (mode == 1) {  // identity
            const double identity[6] = {1, 0, 0, 1, 0, 0};
            std::copy(identity, identity + 6, f);
        } else if (mode == 2 || mode == 3) {  // m applied before (2) or after (3) the current transform
            const double* a = mode == 2 ? m : f;
            const double* b = mode == 2 ? f : m;
            // With f a scale by 2 and m a shift of 5 in x, mode 2 gives dx 10 (shift, then scale)
            // and mode 3 gives dx 5 (scale, then shift).
            const double product[6] = {a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3],
                                       a[2] * b[0] + a[3] * b[2], a[2] * b[1] + a[3] * b[3],
                                       a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]};
            std::copy(product, product + 6, f);
        } else if (mode == 4) {
            std::copy(m, m + 6, f);
        } else {
            return KIT_ERR_CORRUPT;
        }
        return KIT_OK;
    }
    case EMR_SAVEDC:
        // The whole state is saved, clip included.
        if (m_saved.size() >= kMaxSavedStates)
            return KIT_ERR_CORRUPT;
        m_saved.push_back(dc);
        return KIT_OK;
    case EMR_RESTOREDC: {
        const std::int32_t which = r.I32(8);
        // Negative values count back from the newest save, -1 being the newest; positive ones
        // count from the oldest, 1 first. With three saved, -1 restores index 2 and 1 restores
        // index 0, and that state and all later ones are dropped.
        const std::int64_t level = which < 0 ? std::int64_t(m_saved.size()) + which : std::int64_t(which) - 1;
        if (level < 0 || level >= std::int64_t(m_saved.size()))
            return KIT_OK;  // nothing saved there: the state stays
        dc = m_saved[std::size_t(level)];
        m_saved.resize(std::size_t(level));
        // The restored state may clip differently, so the raster's clip is reset from it.
        ApplyClip();
        return KIT_OK;
    }
    case EMR_INTERSECTCLIPRECT: {
        const KitPointF a = ToPixels(r.I32(8), r.I32(12)), b = ToPixels(r.I32(16), r.I32(20));
        // Edges round to the nearest pixel boundary, halves down, clamped just outside the largest
        // side: 2.5 gives 2, 2.6 gives 3.
        auto edge = [](double v) { return KitClampToInt(std::ceil(v - 0.5), -1, kMaxImageSide + 1); };
        KitRect box{edge(std::min(a.x, b.x)), edge(std::min(a.y, b.y)), edge(std::max(a.x, b.x)), edge(std::max(a.y, b.y))};
        // The box is intersected with any clip already set, and an empty result becomes a default
        // KitRect.
        if (dc.clipped)
            box = KitRect{std::max(box.left, dc.clip.left), std::max(box.top, dc.clip.top),
                          std::min(box.right, dc.clip.right), std::min(box.bottom, dc.clip.bottom)};
        dc.clip = box.IsEmpty() ? KitRect{} : box;
        dc.clipped = true;
        ApplyClip();
        return KIT_OK;
    }
    // Checked as a region size of 0 at offset 8 and mode 5 at offset 12.
    case EMR_EXTSELECTCLIPRGN:
        // Only "no clipping" (a copy of no region) can be followed.
        if (r.U32(8) != 0 || r.U32(12) != 5)
            return KIT_ERR_UNSUPPORTED;
        dc.clipped = false;
        ApplyClip();
        return KIT_OK;
    // The comment's identifier is at offset 12, and the first EMF+ record's type and flags at 16
    // and 18; a header whose flags have bit 0 clear is refused.
    case EMR_GDICOMMENT:
        // A picture drawn only in the extended records has nothing here for us to play.
        if (r.U32(12) == kEmfPlusIdentifier && r.Has(16, 4) && KitLe16(r.At(16)) == kEmfPlusHeader &&
            !(KitLe16(r.At(18)) & 1))
            return KIT_ERR_UNSUPPORTED;
        return KIT_OK;
    case EMR_SETBRUSHORGEX: case EMR_SETMAPPERFLAGS: case EMR_SETBKMODE: case EMR_SETSTRETCHBLTMODE:
    case EMR_SETTEXTALIGN: case EMR_SETCOLORADJUSTMENT: case EMR_SETTEXTCOLOR: case EMR_SETBKCOLOR:
    case EMR_SETMETARGN: case EMR_SELECTPALETTE: case EMR_SETPALETTEENTRIES: case EMR_RESIZEPALETTE:
    case EMR_REALIZEPALETTE: case EMR_SETARCDIRECTION: case EMR_SETMITERLIMIT:
    case EMR_SETICMMODE: case EMR_COLORCORRECTPALETTE: case EMR_SETLAYOUT:
        return KIT_OK;  // nothing here depends on them
    case EMR_SETROP2:
        // Mode 13 is the only drawing mode accepted.
        return r.U32(8) == 13 ? KIT_OK : KIT_ERR_UNSUPPORTED;  // only plain copying pens
    default:
        handled = false;
        return KIT_OK;
    }
}

// Begin clears the path and starts collecting; end stops collecting but keeps the figures for a
// later fill or stroke; abort drops them. Closing a figure marks the newest one closed, in a path
// or not.
int EmfPlayer::PlayPath(const Record& r, bool& handled)
{
    handled = true;
    switch (r.Type()) {
    case EMR_BEGINPATH:
        m_inPath = true;
        m_path.Clear();
        return KIT_OK;
    case EMR_ENDPATH:
        m_inPath = false;
        return KIT_OK;
    case EMR_ABORTPATH:
        m_inPath = false;
        m_path.Clear();
        return KIT_OK;
    case EMR_CLOSEFIGURE:
        m_path.CloseFigure();
        return KIT_OK;
    case EMR_FLATTENPATH:
        return KIT_OK;  // curves are flattened as they are added
    case EMR_FILLPATH:
    case EMR_STROKEPATH:
    case EMR_STROKEANDFILLPATH: {
        // A fill covers every figure, open or closed, as one set with the brush; strokes follow
        // each figure's own closed flag. The path is then emptied and collecting stops.
        const bool fill = r.Type() != EMR_STROKEPATH;
        const bool stroke = r.Type() != EMR_FILLPATH;
        if (fill && m_dc.brush.visible) {
            std::vector<KitPolygonF> figures;
            for (const KitEmfFigure& figure : m_path.Figures())
                figures.push_back(figure.points);
            m_raster.FillPolygons(figures, m_dc.winding, m_dc.brush.color);
        }
        if (stroke && m_dc.pen.visible)
            for (const KitEmfFigure& figure : m_path.Figures())
                m_raster.StrokePolyline(figure.points, figure.closed, PenWidthInPixels(), m_dc.pen.color,
                                        DashesOf(m_dc.pen.style));
        m_path.Clear();
        m_inPath = false;
        return KIT_OK;
    }
    default:
        handled = false;
        return KIT_OK;
    }
}

// Drawing records; others return with handled false.
int EmfPlayer::PlayDrawing(const Record& r, bool& handled)
{
    handled = true;
    switch (r.Type()) {
    case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYBEZIER: case EMR_POLYBEZIERTO: case EMR_POLYLINETO:
        return SimplePoly(r, false);
    case EMR_POLYGON16: case EMR_POLYLINE16: case EMR_POLYBEZIER16: case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16:
        return SimplePoly(r, true);
    case EMR_POLYPOLYGON:
        return Polys(r, false, true);
    case EMR_POLYPOLYGON16:
        return Polys(r, true, true);
    case EMR_POLYPOLYLINE:
        return Polys(r, false, false);
    case EMR_POLYPOLYLINE16:
        return Polys(r, true, false);
    case EMR_RECTANGLE: case EMR_ELLIPSE: case EMR_ROUNDRECT:
        return Shape(r);
    case EMR_LINETO: {
        // The position moves to the end point. In a path with an open figure the end point extends
        // it; otherwise a two-point open line is stroked, or added to the path as a new figure.
        const KitPointF to{double(r.I32(8)), double(r.I32(12))};
        const KitPointF from = m_dc.position;
        m_dc.position = to;
        if (m_inPath && m_path.HasOpenFigure()) {
            const KitPolygonF end{ToPixels(to.x, to.y)};
            return ContinueFigure(end.begin(), end.end());
        }
        return Draw({{ToPixels(from.x, from.y), ToPixels(to.x, to.y)}}, false, false, true);
    }
    case EMR_SETPIXELV: {
        // The point is floored to its pixel and clamped just outside the picture; the colour at
        // offset 16 is taken as 24 bits.
        const KitPointF p = ToPixels(r.I32(8), r.I32(12));
        m_raster.PutPixel(KitClampToInt(std::floor(p.x), -1, kMaxImageSide + 1),
                          KitClampToInt(std::floor(p.y), -1, kMaxImageSide + 1), r.U32(16) & 0xFFFFFF);
        return KIT_OK;
    }
    default:
        handled = false;
        return KIT_OK;
    }
}

// BitBlt, StretchBlt, StretchDIBits and SetDIBitsToDevice: a DIB copied into a rectangle.
int EmfPlayer::Blit(const Record& r)
{
    // Field offsets differ by record type; a type that lacks a field keeps these defaults, a plain
    // copy with no bitmap.
    const std::uint32_t type = r.Type();
    double xDest = r.I32(24), yDest = r.I32(28), cxDest = 0, cyDest = 0, xSrc = 0, ySrc = 0, cxSrc = 0, cySrc = 0;
    std::uint32_t rop = kSrcCopy, offBmi = 0, cbBmi = 0, offBits = 0, cbBits = 0, usage = 0;
    // Destination at 24 and 28, source rectangle at 32 to 44, bitmap header and bits offsets and
    // sizes at 48 to 60, colour usage at 64. StretchDIBits adds its raster op at 68 and
    // destination size at 72 and 76; SetDIBitsToDevice copies at source size.
    if (type == EMR_STRETCHDIBITS || type == EMR_SETDIBITSTODEVICE) {
        if (!r.Has(8, type == EMR_STRETCHDIBITS ? 72 : 68))
            return KIT_ERR_CORRUPT;
        xSrc = r.I32(32), ySrc = r.I32(36), cxSrc = r.I32(40), cySrc = r.I32(44);
        offBmi = r.U32(48), cbBmi = r.U32(52), offBits = r.U32(56), cbBits = r.U32(60), usage = r.U32(64);
        if (type == EMR_STRETCHDIBITS) {
            rop = r.U32(68), cxDest = r.I32(72), cyDest = r.I32(76);
        } else {
            cxDest = cxSrc, cyDest = cySrc;
            if (r.U32(68) != 0)
                return KIT_ERR_UNSUPPORTED;  // bands of scan lines
        }
    } else {  // BitBlt and StretchBlt
        // Destination size at 32 and 36, raster op at 40, source origin at 44 and 48, usage and
        // bitmap offsets at 80 to 96; StretchBlt adds a source size at 100 and 104, while BitBlt
        // copies at destination size.
        if (!r.Has(8, 92))
            return KIT_ERR_CORRUPT;
        cxDest = r.I32(32), cyDest = r.I32(36), rop = r.U32(40), xSrc = r.I32(44), ySrc = r.I32(48);
        usage = r.U32(80), offBmi = r.U32(84), cbBmi = r.U32(88), offBits = r.U32(92), cbBits = r.U32(96);
        cxSrc = cxDest, cySrc = cyDest;
        if (type == EMR_STRETCHBLT)
            cxSrc = r.I32(100), cySrc = r.I32(104);
    }
    // Rotated or sheared transforms are refused.
    if (m_dc.xform[1] != 0 || m_dc.xform[2] != 0)
        return KIT_ERR_UNSUPPORTED;  // rotated pictures
    // Destination corners are mapped, rounded to pixel edges as clip boxes are, and cut to the
    // raster's clip.
    const KitPointF a = ToPixels(xDest, yDest), b = ToPixels(xDest + cxDest, yDest + cyDest);
    const KitRect& clip = m_raster.Clip();
    auto edge = [](double v) { return KitClampToInt(std::ceil(v - 0.5), -1, kMaxImageSide + 1); };
    const int left = std::max(clip.left, edge(std::min(a.x, b.x)));
    const int right = std::min(clip.right, edge(std::max(a.x, b.x)));
    const int top = std::max(clip.top, edge(std::min(a.y, b.y)));
    const int bottom = std::min(clip.bottom, edge(std::max(a.y, b.y)));

    // Without a bitmap only fills are followed: a pattern copy with a hollow brush draws nothing,
    // and any other raster operation is unsupported.
    if (cbBmi == 0) {  // no bitmap: the rectangle takes the brush, or black or white
        KitColorRef colour;
        if (rop == kPatCopy && m_dc.brush.visible)
            colour = m_dc.brush.color;
        else if (rop == kBlackness || rop == kWhiteness)
            colour = rop == kBlackness ? KitRgb(0, 0, 0) : KitRgb(255, 255, 255);
        else if (rop == kPatCopy)
            return KIT_OK;
        else
            return KIT_ERR_UNSUPPORTED;
        if (right > left && bottom > top)
            m_raster.FillPolygons({{{double(left), double(top)}, {double(right), double(top)},
                                    {double(right), double(bottom)}, {double(left), double(bottom)}}},
                                  false, colour);
        return KIT_OK;
    }
    // Bitmaps are only copied as they are, with RGB colour tables (usage 0).
    if (rop != kSrcCopy || usage != 0)
        return KIT_ERR_UNSUPPORTED;  // other raster operations, palette-index colours
    // Both the bitmap header and its bits must lie inside the record.
    if (!r.Has(offBmi, cbBmi) || !r.Has(offBits, cbBits))
        return KIT_ERR_CORRUPT;
    KitDibView dib;
    int error = KIT_OK;
    if (!dib.Parse(r.At(offBmi), cbBmi, r.At(offBits), cbBits, error))
        return error;
    // Source rows counted from the top. The DIB records count ySrc from the bottom row of a
    // bottom-up DIB; the blits take it from a device surface, top row first.
    const bool fromBottom = (type == EMR_STRETCHDIBITS || type == EMR_SETDIBITSTODEVICE) &&
                            KitLeI32(r.At(offBmi) + 8) > 0;
    // Bottom-up DIBs, whose header height at offset 8 is positive, count ySrc from the bottom:
    // height 100, ySrc 10 and cySrc 20 start at row 70 from the top.
    const double srcTop = fromBottom ? dib.Height() - ySrc - cySrc : ySrc;
    // An empty destination or zero source size draws nothing and is no error.
    if (right <= left || bottom <= top || cxSrc == 0 || cySrc == 0)
        return KIT_OK;
    // Finding the source columns is a row's work; each row copied is charged per destination
    // pixel, however small the bitmap, and a row whose source lies outside it costs one unit.
    const std::uint64_t rowWork = std::uint64_t(right - left) * kWorkPerCopiedPixel;
    // A refused charge draws nothing here; Play then finds the raster exhausted.
    if (!m_raster.Spend(rowWork))
        return KIT_OK;
    std::vector<int> sourceColumns(std::size_t(right - left));
    // Each destination column samples at its centre: u runs from 0 to 1 across the destination and
    // picks floor(xSrc + u * cxSrc). Ten pixels from a.x = 0 over five source columns send x = 3
    // (u 0.35) to column 1. Since u is measured from a, a destination given right to left mirrors
    // the copy; columns outside the bitmap clamp to -1 or its width and are skipped.
    for (int x = left; x < right; ++x) {
        const double u = (x + 0.5 - a.x) / (b.x - a.x);
        sourceColumns[std::size_t(x - left)] = KitClampToInt(std::floor(xSrc + u * cxSrc), -1, dib.Width());
    }
    for (int y = top; y < bottom; ++y) {
        const double v = (y + 0.5 - a.y) / (b.y - a.y);
        // Rows are sampled the same way from srcTop; a row outside the bitmap costs one unit and
        // draws nothing, and a refused charge stops the copy.
        const int sy = KitClampToInt(std::floor(srcTop + v * cySrc), -1, dib.Height());
        const bool inside = sy >= 0 && sy < dib.Height();
        if (!m_raster.Spend(inside ? rowWork : 1))
            break;
        if (!inside)
            continue;
        for (int x = left; x < right; ++x) {
            const int sx = sourceColumns[std::size_t(x - left)];
            if (sx >= 0 && sx < dib.Width())
                m_raster.PutPixel(x, y, dib.Pixel(sx, sy));
        }
    }
    return KIT_OK;
}

int EmfPlayer::PlayBitmap(const Record& r, bool& handled)
{
    const std::uint32_t type = r.Type();
    handled = type == EMR_BITBLT || type == EMR_STRETCHBLT || type == EMR_STRETCHDIBITS || type == EMR_SETDIBITSTODEVICE;
    return handled ? Blit(r) : KIT_OK;
}

// Charges each record, then offers it to the state, object, path, drawing and bitmap handlers in
// that order; the first to claim it decides the result, and a record none claims is unsupported.
int EmfPlayer::Play(const Record& r)
{
    if (!m_raster.Spend(kWorkPerRecord))
        return KIT_ERR_UNSUPPORTED;  // far more records than any real picture holds, or cancelled
    bool handled = false;
    int error = PlayState(r, handled);
    if (!handled)
        error = PlayObject(r, handled);
    if (!handled)
        error = PlayPath(r, handled);
    if (!handled)
        error = PlayDrawing(r, handled);
    if (!handled)
        error = PlayBitmap(r, handled);
    if (!handled)
        return KIT_ERR_UNSUPPORTED;
    // A record that succeeded but used up the raster's budget still ends playback.
    if (error == KIT_OK && m_raster.Exhausted())
        return KIT_ERR_UNSUPPORTED;  // far more drawing than any real picture needs, or cancelled
    return error;
}

}  // namespace

// Header fields: type and size at 0 and 4, bounds at 8 to 20, frame at 24 to 36, signature at 40,
// handle count at 52, reference device size in pixels at 72 and 76 and in millimetres at 80 and
// 84. The record's size field must fit within size.
int KitParseEmfHeader(const std::uint8_t* data, std::size_t size, KitEmfHeader& header)
{
    if (size < kHeaderMinBytes)
        return KIT_ERR_READ;
    const Record r(data, size);
    const std::uint32_t recordSize = r.U32(4);
    if (r.Type() != EMR_HEADER || r.U32(40) != kEmfSignature || recordSize < kHeaderMinBytes || recordSize > size)
        return KIT_ERR_CORRUPT;
    const double deviceX = r.I32(72), deviceY = r.I32(76), mmX = r.I32(80), mmY = r.I32(84);
    if (deviceX <= 0 || deviceY <= 0 || mmX <= 0 || mmY <= 0)
        return KIT_ERR_CORRUPT;
    // Pixels per millimetre of the reference device: 1920 pixels over 480 mm gives 4.
    header.pixelsPerMmX = deviceX / mmX;
    header.pixelsPerMmY = deviceY / mmY;
    // Read directly, inside the 88 bytes already checked.
    header.handles = KitLe16(data + 52);
    // The frame is in hundredths of a millimetre; without one, the bounds in device pixels.
    const double frame[4] = {double(r.I32(24)), double(r.I32(28)), double(r.I32(32)), double(r.I32(36))};
    const double bounds[4] = {double(r.I32(8)), double(r.I32(12)), double(r.I32(16)), double(r.I32(20))};
    // A frame in hundredths of a millimetre becomes pixels: 0 to 10000 at 4 pixels per mm is 400
    // wide. Without one, the inclusive bounds are used, so 0 to 99 is 100 pixels.
    if (frame[2] > frame[0] && frame[3] > frame[1]) {
        header.frameLeft = frame[0] * header.pixelsPerMmX / 100.0;
        header.frameTop = frame[1] * header.pixelsPerMmY / 100.0;
        header.frameWidth = (frame[2] - frame[0]) * header.pixelsPerMmX / 100.0;
        header.frameHeight = (frame[3] - frame[1]) * header.pixelsPerMmY / 100.0;
    } else if (bounds[2] >= bounds[0] && bounds[3] >= bounds[1]) {
        header.frameLeft = bounds[0];
        header.frameTop = bounds[1];
        header.frameWidth = bounds[2] - bounds[0] + 1;
        header.frameHeight = bounds[3] - bounds[1] + 1;
    } else {
        return KIT_ERR_CORRUPT;
    }
    return KIT_OK;
}

int KitRenderEmfRecords(const std::uint8_t* data, std::size_t size, int scaleX, int scaleY, KitPixelBlock& block)
{
    KitEmfHeader header;
    int error = KitParseEmfHeader(data, size, header);
    if (error != KIT_OK)
        return error;
    if (scaleX <= 0 || scaleY <= 0)
        return KIT_ERR_BAD_PARAM;
    // Frame size times the percent scale, rounded: a 400-pixel frame at 50 gives 200.
    const double width = std::round(header.frameWidth * scaleX / 100.0);
    const double height = std::round(header.frameHeight * scaleY / 100.0);
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide)
        return width < 1 || height < 1 ? KIT_ERR_CORRUPT : KIT_ERR_TOO_LARGE;
    const auto pixels = CheckedPixelCount(std::int64_t(width), std::int64_t(height));
    if (!pixels || *pixels > kKitMaxMetafilePixels)
        return KIT_ERR_TOO_LARGE;
    CWorkMeterScope scope;
    CWorkMeter& meter = scope.Meter();
    // The allowance follows the picture size and is checked once before allocating.
    meter.AllowPicture(*pixels);
    if (!meter.Check())
        return KitWorkStopError(meter.Stop());
    KitPixelBlock picture;
    if (!picture.Allocate(int(width), int(height), 24))
        return KIT_ERR_MEMORY;
    // Every byte 0xFF, so the picture starts white.
    std::memset(picture.pixels.get(), 0xFF, picture.ByteCount());
    KitRaster raster(picture.pixels.get(), int(width), int(height), picture.RowBytes(), meter);
    // Output pixels per frame pixel, so rounding of the size is absorbed: 200 / 400 gives 0.5.
    EmfPlayer player(header, raster, width / header.frameWidth, height / header.frameHeight);

    std::size_t offset = 0;
    bool ended = false;
    // Records are walked by their size fields; each needs its 8-byte type and size, and a size
    // under 8 or past the data is corrupt.
    while (!ended && offset + 8 <= size) {
        const std::uint32_t recordSize = KitLe32(data + offset + 4);
        if (recordSize < 8 || recordSize > size - offset)
            return KIT_ERR_CORRUPT;
        const Record record(data + offset, recordSize);
        ended = record.Type() == EMR_EOF;
        // The record at offset 0 is the header, already parsed, and is not played; EOF ends the
        // walk unplayed. On failure a stopped meter's error replaces the record's.
        if (offset > 0 && !ended && (error = player.Play(record)) != KIT_OK)
            return meter.Stopped() ? KitWorkStopError(meter.Stop()) : error;
        offset += recordSize;
    }
    // Data ending without EOF give KIT_ERR_READ and the picture is dropped.
    if (!ended)
        return KIT_ERR_READ;
    // block changes only on success.
    block = std::move(picture);
    return KIT_OK;
}
