#pragma once
// The geometry the alignment work area draws over the picture pair: displacement lines, the
// perpendicular bisectors whose intersections locate a rotation centre, and where a point of
// view space or of a picture lands in the work area at 1x and 2x.

// A displacement line (x, y unused) or an intersection (the older line's ends and the point
// where the two bisectors meet), in view space.
struct AlignLine {
    int x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    float x = 0.0f, y = 0.0f;
};

// The perpendicular bisector of the segment (x1, y1)-(x2, y2): dx·X + dy·Y = c, through the
// segment's middle (whole pixels, truncated). A segment of zero length has none (dx = dy = 0).
struct LineBisector {
    float dx = 0.0f, dy = 0.0f, c = 0.0f;

    LineBisector(int x1, int y1, int x2, int y2);
    // The bisector's ends across a width x height area: from the left to the right edge, or
    // from top to bottom when it is vertical. False when there is no bisector.
    bool Segment(int width, int height, int& xa, int& ya, int& xb, int& yb) const;
};

// Where two bisectors meet: the candidate rotation centre. False when they are parallel or
// either line has zero length.
bool IntersectBisectors(const LineBisector& a, const LineBisector& b, float& x, float& y);

// View space (the reference's centre at 0, 0) to work-area pixels. The work area shows the
// view buffer's centre half magnified at zoom 2, and the overlays follow the picture.
struct WorkAreaMapping {
    int width = 0;   // the work area's picture, W x H
    int height = 0;
    int viewX = 0;   // the view position
    int viewY = 0;
    int zoom = 1;

    int ViewToWidgetX(int x) const { return Magnify(width / 2 - viewX + x, width); }
    int ViewToWidgetY(int y) const { return Magnify(height / 2 - viewY + y, height); }
    float ViewToWidgetX(float x) const { return MagnifyF(float(width / 2 - viewX) + x, width); }
    float ViewToWidgetY(float y) const { return MagnifyF(float(height / 2 - viewY) + y, height); }
    // A pixel of a picture of that size, centred on the view space's origin.
    int PictureToWidgetX(int x, int pictureWidth) const { return ViewToWidgetX(x - pictureWidth / 2); }
    int PictureToWidgetY(int y, int pictureHeight) const { return ViewToWidgetY(y - pictureHeight / 2); }

private:
    int Magnify(int u, int size) const { return (u - size * (zoom - 1) / 4) * zoom; }
    float MagnifyF(float u, int size) const { return (u - float(size * (zoom - 1) / 4)) * float(zoom); }
};
