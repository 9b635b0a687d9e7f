#include "platform/kit/codecs/wmf/KitWmfWork.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/kit/io/KitByteOrder.h"

namespace {

// Units are the work meter's (WorkMeter.h): two to four nanoseconds of the library's time
// (measured). Making the canvas, painting its background and handing the pixels back.
constexpr double kWorkPerPicturePixel = 24;
// Reading and dispatching a record, in each of the library's passes; its bookkeeping adds one
// for every saved state and live object.
constexpr double kWorkPerRecord = 64;
// Each pixel of a shape's box, beside one unit for each of the shape's edges.
constexpr double kWorkPerShapePixel = 16;
constexpr double kCurveEdges = 32;  // ellipses and arcs are drawn as polygons
// A bitmap record hands its bitmap to the drawing as text: the library writes it out, encodes
// it in base64 into a command string that grows a line at a time, then parses and decodes it
// again before drawing it over each destination pixel. The string's growth makes the work
// grow with the square of the bitmap's pixels (a 24 MP bitmap: half a minute).
constexpr double kWorkPerBitmapPixel = 64;
constexpr double kBitmapPixelsSquaredPerUnit = 65536;
constexpr double kWorkPerBitmapDestinationPixel = 48;
// A new clip is drawn as a mask the size of the picture (2,000 of them on a 960 pixel square:
// 41 s), and the library looks the new mask's name up among all those made before. Every clip
// record, even one that changes nothing, takes a little longer for each one before it.
constexpr double kWorkPerMaskPixel = 8;
constexpr double kWorkPerEarlierClip = 128;
constexpr double kWorkPerEarlierClipRecord = 1;
// Mapping changes tracked apart; shapes after more than this many are charged the whole picture.
constexpr std::size_t kMaxMappings = 4096;

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableBytes = 22;
constexpr std::size_t kHeaderBytes = 18;

enum : std::uint16_t {
    kEof = 0x0000, kSaveDc = 0x001E, kRestoreDc = 0x0127, kSetMapMode = 0x0103, kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C, kSetViewportOrg = 0x020D, kSetViewportExt = 0x020E, kOffsetWindowOrg = 0x020F,
    kScaleWindowExt = 0x0410, kOffsetViewportOrg = 0x0211, kScaleViewportExt = 0x0412,
    kCreatePen = 0x02FA, kCreateBrush = 0x02FC, kCreateFont = 0x02FB, kCreatePalette = 0x00F7,
    kCreatePatternBrush = 0x01F9, kDibCreatePatternBrush = 0x0142, kCreateRegion = 0x06FF,
    kDeleteObject = 0x01F0, kSelectObject = 0x012D,
    kPolygon = 0x0324, kPolyline = 0x0325, kPolyPolygon = 0x0538, kRectangle = 0x041B, kRoundRect = 0x061C,
    kEllipse = 0x0418, kArc = 0x0817, kPie = 0x081A, kChord = 0x0830, kLineTo = 0x0213, kMoveTo = 0x0214,
    kSetPixel = 0x041F, kPatBlt = 0x061D, kTextOut = 0x0521, kExtTextOut = 0x0A32,
    kBitBlt = 0x0922, kStretchBlt = 0x0B23, kDibBitBlt = 0x0940, kDibStretchBlt = 0x0B41, kStretchDib = 0x0F43,
    kSetDibToDevice = 0x0D33, kFloodFill = 0x0419, kExtFloodFill = 0x0548, kFillRegion = 0x0228,
    kFrameRegion = 0x0429, kInvertRegion = 0x012A, kPaintRegion = 0x012B,
    kIntersectClipRect = 0x0416, kExcludeClipRect = 0x0415, kOffsetClipRgn = 0x0220, kSelectClipRegion = 0x012C,
};

struct Box {
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    void Add(double x, double y)
    {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
    void Add(const Box& other)
    {
        if (other.left <= other.right)
            Add(other.left, other.top), Add(other.right, other.bottom);
    }
    double Width() const { return left <= right ? right - left : 0.0; }
    double Height() const { return top <= bottom ? bottom - top : 0.0; }
};

// A shape to draw: its box in logical units, widened by the pen, under one mapping.
struct Shape {
    std::size_t mapping = 0;  // kMaxMappings: unknown, the whole picture
    Box box;
    double edges = 0.0;
    double bitmapPixels = 0.0;  // of a bitmap record's own bitmap, as its header gives them
    bool mask = false;          // a clip drawn anew over the whole picture
};

// The state the library keeps per device context, as far as the estimate needs it.
struct DcState {
    std::size_t mapping = 0;
    double penWidth = 0.0;
    double fontHeight = 0.0;
    double x = 0.0, y = 0.0;
    bool clipped = false;
};

struct ObjectSlot {
    bool used = false;
    std::uint16_t kind = 0;  // the record that created it
    double size = 0.0;       // pens: width; fonts: height
};

// One record's parameters, 16-bit words after its size and function.
class Params {
public:
    Params(const std::uint8_t* words, std::size_t count) : m_words(words), m_count(count) {}
    std::size_t Count() const { return m_count; }
    double At(std::size_t i) const { return i < m_count ? KitLeI16(m_words + 2 * i) : 0; }
    std::size_t Unsigned(std::size_t i) const { return i < m_count ? KitLe16(m_words + 2 * i) : 0; }

private:
    const std::uint8_t* m_words;
    std::size_t m_count;
};

// Plays the records as far as the estimate needs, handing every shape to the sink and every
// record's bookkeeping work to the charge; either may stop the walk by returning false.
class Walker {
public:
    explicit Walker(std::size_t objects) : m_objects(objects) {}

    template <typename OnShape, typename OnRecord>
    void Walk(const std::uint8_t* records, std::size_t size, OnShape&& onShape, OnRecord&& onRecord)
    {
        for (std::size_t at = 0; at + 6 <= size;) {
            const std::uint64_t bytes = std::uint64_t(KitLe32(records + at)) * 2;
            const std::uint16_t function = std::uint16_t(KitLe16(records + at + 4));
            if (bytes < 6 || bytes > size - at || function == kEof)
                return;  // the library stops here too, or refuses the file
            double bookkeeping = 0.0;
            Shape shape;
            const bool draws = Play(function, Params(records + at + 6, std::size_t(bytes - 6) / 2), bookkeeping, shape);
            if (!onRecord(bookkeeping) || (draws && !onShape(shape)))
                return;
            at += std::size_t(bytes);
        }
    }

private:
    // Plays one record: the library's bookkeeping for it, and true when it draws the shape.
    bool Play(std::uint16_t function, const Params& params, double& bookkeeping, Shape& shape)
    {
        m_clipRedrawn = false;
        const bool kept = Keep(function, params);
        bookkeeping = double(m_live + m_saved.size());
        if (IsClip(function))
            bookkeeping += kWorkPerEarlierClipRecord * double(m_clipRecords++);
        if (m_clipRedrawn) {  // a mask over the whole picture
            bookkeeping += kWorkPerEarlierClip * double(m_clips++);
            shape = Shape{kMaxMappings, {}, 0.0, 0.0, true};
            return true;
        }
        shape = Shape{m_dc.mapping, {}, 0.0};
        return !kept && Draw(function, params, shape);
    }

    // Records that change the state kept: saved states, the mapping, objects, the position,
    // the clip (noting when the library draws its clip anew). False for any other record.
    bool Keep(std::uint16_t function, const Params& p)
    {
        switch (function) {
        case kSaveDc:
            m_saved.push_back(m_dc);
            return true;
        case kRestoreDc: {
            const double which = p.At(0);
            const double level = which < 0 ? double(m_saved.size()) + which : which - 1;
            if (level >= 0 && level < double(m_saved.size())) {
                const bool wasClipped = m_dc.clipped;
                m_dc = m_saved[std::size_t(level)];
                m_saved.resize(std::size_t(level));
                m_clipRedrawn = wasClipped || m_dc.clipped;
            }
            return true;
        }
        case kIntersectClipRect: case kSelectClipRegion:
            m_clipRedrawn = m_dc.clipped = true;
            return true;
        case kExcludeClipRect: case kOffsetClipRgn:
            m_clipRedrawn = m_dc.clipped;  // the library ignores them while nothing is clipped
            return true;
        case kSetMapMode: case kSetWindowOrg: case kSetWindowExt: case kSetViewportOrg: case kSetViewportExt:
        case kOffsetWindowOrg: case kScaleWindowExt: case kOffsetViewportOrg: case kScaleViewportExt:
            m_dc.mapping = std::min(++m_mappings, kMaxMappings);
            return true;
        case kCreatePen: case kCreateBrush: case kCreateFont: case kCreatePalette: case kCreatePatternBrush:
        case kDibCreatePatternBrush: case kCreateRegion:
            Create(function, function == kCreatePen ? std::fabs(p.At(1)) : std::fabs(p.At(0)));
            return true;
        case kDeleteObject:
            if (p.Unsigned(0) < m_objects.size() && m_objects[p.Unsigned(0)].used) {
                m_objects[p.Unsigned(0)].used = false;
                --m_live;
            }
            return true;
        case kSelectObject:
            Select(p.Unsigned(0));
            return true;
        case kMoveTo:
            m_dc.x = p.At(1), m_dc.y = p.At(0);
            return true;
        default:
            return false;
        }
    }

    static bool IsClip(std::uint16_t function)
    {
        return function == kIntersectClipRect || function == kExcludeClipRect || function == kOffsetClipRgn ||
               function == kSelectClipRegion;
    }

    // True when the record draws a shape, given its box and edges.
    bool Draw(std::uint16_t function, const Params& p, Shape& shape)
    {
        const std::size_t n = p.Count();
        switch (function) {
        case kPolygon: case kPolyline:
            return Points(p, 1, std::min(p.Unsigned(0), (n - 1) / 2), shape);
        case kPolyPolygon: {
            const std::size_t polygons = std::min(p.Unsigned(0), n - 1);
            std::size_t points = 0;
            for (std::size_t i = 0; i < polygons; ++i)
                points += p.Unsigned(1 + i);
            return Points(p, 1 + polygons, std::min(points, (n - 1 - polygons) / 2), shape);
        }
        case kRectangle: case kRoundRect: case kEllipse: case kArc: case kPie: case kChord:
            if (n < 4)
                return false;
            // The box is the last four words: bottom, right, top, left.
            shape.box.Add(p.At(n - 1), p.At(n - 2));
            shape.box.Add(p.At(n - 3), p.At(n - 4));
            shape.edges = function == kRectangle ? 4 : kCurveEdges;
            Widen(shape);
            return true;
        case kLineTo:
            shape.box.Add(m_dc.x, m_dc.y);
            m_dc.x = p.At(1), m_dc.y = p.At(0);
            shape.box.Add(m_dc.x, m_dc.y);
            shape.edges = 2;
            Widen(shape);
            return true;
        case kSetPixel:
            shape.box.Add(p.At(3), p.At(2));
            return true;
        case kPatBlt:
            shape.box.Add(p.At(5), p.At(4));
            shape.box.Add(p.At(5) + p.At(3), p.At(4) + p.At(2));
            shape.edges = 4;
            return true;
        case kTextOut: {
            const std::size_t chars = p.Unsigned(0), after = 1 + (chars + 1) / 2;
            return Text(p.At(after + 1), p.At(after), chars, shape);
        }
        case kExtTextOut:
            return Text(p.At(1), p.At(0), p.Unsigned(2), shape);
        case kBitBlt: case kStretchBlt: case kDibBitBlt: case kDibStretchBlt: case kStretchDib: case kSetDibToDevice:
            shape.bitmapPixels = BitmapPixels(function, p);
            [[fallthrough]];
        case kFloodFill: case kExtFloodFill: case kFillRegion: case kFrameRegion: case kInvertRegion: case kPaintRegion:
            shape.mapping = kMaxMappings;  // may cover the whole picture
            shape.edges = 4;
            return true;
        default:
            return false;
        }
    }

    // The pixels of the bitmap a bitmap record carries, from its header: a device-independent
    // bitmap's after the record's fixed words, an old device bitmap's header words otherwise.
    static double BitmapPixels(std::uint16_t function, const Params& p)
    {
        std::size_t dibWord = 0;
        switch (function) {
        case kStretchDib: dibWord = 11; break;
        case kDibStretchBlt: dibWord = 10; break;
        case kSetDibToDevice: dibWord = 9; break;
        case kDibBitBlt: dibWord = 8; break;
        case kStretchBlt: return std::fabs(p.At(11)) * std::fabs(p.At(12));  // bitmap width, height
        case kBitBlt: return std::fabs(p.At(9)) * std::fabs(p.At(10));
        default: return 0.0;
        }
        const double headerBytes = double(p.Unsigned(dibWord)) + double(p.Unsigned(dibWord + 1)) * 65536;
        if (headerBytes == 12)  // a core header: 16-bit width and height
            return double(p.Unsigned(dibWord + 2)) * double(p.Unsigned(dibWord + 3));
        const double width = std::fabs(double(std::int32_t(p.Unsigned(dibWord + 2) | p.Unsigned(dibWord + 3) << 16)));
        const double height = std::fabs(double(std::int32_t(p.Unsigned(dibWord + 4) | p.Unsigned(dibWord + 5) << 16)));
        return width * height;
    }

    void Create(std::uint16_t kind, double size)
    {
        // The library puts a new object in the first free slot, and fails when there is none.
        const auto slot = std::find_if(m_objects.begin(), m_objects.end(), [](const ObjectSlot& s) { return !s.used; });
        if (slot != m_objects.end()) {
            *slot = {true, kind, size};
            ++m_live;
        }
    }

    void Select(std::size_t index)
    {
        if (index >= m_objects.size() || !m_objects[index].used)
            return;
        const ObjectSlot& slot = m_objects[index];
        if (slot.kind == kCreatePen)
            m_dc.penWidth = slot.size;
        else if (slot.kind == kCreateFont)
            m_dc.fontHeight = slot.size;
    }

    bool Points(const Params& p, std::size_t first, std::size_t count, Shape& shape) const
    {
        for (std::size_t i = 0; i < count; ++i)
            shape.box.Add(p.At(first + 2 * i), p.At(first + 2 * i + 1));
        shape.edges = double(count);
        Widen(shape);
        return count > 0;
    }

    bool Text(double x, double y, std::size_t chars, Shape& shape) const
    {
        const double height = std::max(m_dc.fontHeight, 1.0);
        shape.box.Add(x, y);
        shape.box.Add(x + double(chars) * height, y + height);
        return chars > 0;
    }

    void Widen(Shape& shape) const
    {
        const double half = m_dc.penWidth / 2;
        shape.box.Add(shape.box.left - half, shape.box.top - half);
        shape.box.Add(shape.box.right + half, shape.box.bottom + half);
    }

    std::vector<ObjectSlot> m_objects;
    std::size_t m_live = 0;
    std::vector<DcState> m_saved;
    DcState m_dc;
    std::size_t m_mappings = 0;
    std::size_t m_clips = 0;        // drawn anew
    std::size_t m_clipRecords = 0;  // all records that set the clip
    bool m_clipRedrawn = false;  // by the record being walked
};

// Pixels of the shape's box along one side: the library maps the whole drawing onto the
// picture, so a shape takes its share of the drawing's extent under the same mapping.
double PixelsAlong(double shapeExtent, double drawingExtent, int pictureExtent)
{
    if (drawingExtent <= 0.0)
        return 1.0;
    return std::clamp(shapeExtent / drawingExtent * pictureExtent, 1.0, double(pictureExtent));
}

}  // namespace

std::uint64_t KitWmfWork(const std::uint8_t* data, std::size_t size, int width, int height)
{
    std::size_t at = size >= 4 && KitLe32(data) == kPlaceableKey ? kPlaceableBytes : 0;
    if (size < at + kHeaderBytes)
        return 0;  // nothing the library will play
    const std::size_t headerBytes = std::size_t(KitLe16(data + at + 2)) * 2;
    const std::size_t objects = KitLe16(data + at + 10);
    at += std::max(headerBytes, kHeaderBytes);
    if (at >= size)
        return 0;
    const std::uint8_t* records = data + at;
    const std::size_t recordBytes = size - at;

    // First the library's bookkeeping and the extent of the drawing under each mapping, then
    // the work of drawing each shape in it. The walk stops once the work is past any budget.
    constexpr double kPastAnyBudget = 1e19;
    double work = 0.0;
    const auto charge = [&work](double units) { return (work += units) < kPastAnyBudget; };
    std::vector<Box> drawings(kMaxMappings + 1);
    const auto extend = [&drawings](const Shape& s) {
        drawings[s.mapping].Add(s.box);
        return true;
    };
    Walker(objects).Walk(records, recordBytes, extend, [&](double live) { return charge(kWorkPerRecord + live); });
    if (width > 0 && height > 0 && charge(kWorkPerPicturePixel * double(width) * double(height))) {
        Walker(objects).Walk(
            records, recordBytes,
            [&](const Shape& s) {
                const Box& drawing = drawings[s.mapping];
                const bool known = s.mapping < kMaxMappings;
                const double pixels = known ? PixelsAlong(s.box.Width(), drawing.Width(), width) *
                                                  PixelsAlong(s.box.Height(), drawing.Height(), height)
                                            : double(width) * double(height);
                const double bitmap = s.bitmapPixels > 0
                                          ? kWorkPerBitmapPixel * s.bitmapPixels +
                                                s.bitmapPixels * s.bitmapPixels / kBitmapPixelsSquaredPerUnit +
                                                kWorkPerBitmapDestinationPixel * pixels
                                          : 0.0;
                return charge((s.mask ? kWorkPerMaskPixel : s.edges + kWorkPerShapePixel) * pixels + bitmap);
            },
            [&](double) { return work < kPastAnyBudget; });
    }
    return work >= double(UINT64_MAX / 2) ? UINT64_MAX / 2 : std::uint64_t(work);
}
