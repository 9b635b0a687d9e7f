#include "tonemap/engine/kernels/Clahe.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "image/FloatHistogram.h"
#include "image/FloatPlane.h"
#include "platform/base/ProgressPulse.h"

namespace {

constexpr int kBins = 500;
constexpr float kTop = 255.0f;

// Stretches the plane onto 0..255. A flat plane (range 0) becomes 255 everywhere: every
// pixel is then the brightest of its picture, and the equalised value equals it.
void NormalizePlane(FloatPlane& plane)
{
    const int width = plane.width;
    const int height = plane.height;
    float lo = plane.data[0], hi = plane.data[0];
#pragma omp parallel for schedule(dynamic, 16) reduction(max : hi) reduction(min : lo)
    for (int y = 0; y < height; ++y) {
        const float* row = plane.Row(y);
        for (int x = 0; x < width; ++x) {
            hi = std::max(hi, row[x]);
            lo = std::min(lo, row[x]);
        }
    }
    const float range = hi - lo;
    const bool flat = !(range > 0.0f);
    ParallelForWithPulse(0, height, std::size_t(width), [&](int y) {
        float* row = plane.Row(y);
        for (int x = 0; x < width; ++x) {
            if (flat) {
                row[x] = kTop;
                continue;
            }
            const float v = (row[x] - lo) * kTop / range;
            row[x] = v > 0.0f ? v : 0.0f;
        }
    });
}

// Tiles per side and their size: the radius is the number of tiles per side, plus a partial
// tile when the division does not come out even.
struct TileGrid {
    float size;
    int count;
};

TileGrid MakeTileGrid(int extent, float radius)
{
    float size = float(extent) / radius;
    if (size == 0.0f)
        size = float(extent);
    int count = std::max(1, int(float(extent) / size));
    if (float(count) * size < float(extent))
        ++count;
    return {size, count};
}

void FillTileHistogram(const FloatPlane& src, const TileGrid& rows, const TileGrid& cols, int ty, int tx,
                       CFloatHistogram& histogram)
{
    histogram.Allocate(kBins, 0.0f, kTop);
    histogram.Fill(0.0f);
    for (float fy = 0.0f; fy < rows.size; fy += 1.0f) {
        const int y = int(float(ty) * rows.size + fy);
        if (y >= src.height)
            continue;
        const float* row = src.Row(y);
        for (float fx = 0.0f; fx < cols.size; fx += 1.0f) {
            const int x = int(float(tx) * cols.size + fx);
            if (x < src.width)
                histogram.Add(row[x], 1.0f);
        }
    }
}

// One band of rows (or columns) between two tile centres.
struct Band {
    int start;
    int length;
    int before;  // tile row (column) above (left of) the band
    int after;   // tile row (column) below (right of) the band
};

// Bands 0 and the last two are half a tile long and use the edge tile for both neighbours.
// The last band reaches the picture's edge, so every pixel is covered whatever the
// truncated band lengths add up to.
std::vector<Band> MakeBands(const TileGrid& grid, int extent)
{
    const int half = int(grid.size / 2.0f);
    const int whole = int(grid.size);
    const int n = grid.count;
    std::vector<Band> bands;
    int start = 0;
    for (int j = 0; j <= n + 1; ++j) {
        Band band{start, half, 0, 0};
        if (j >= 1 && j <= n - 1)
            band = {start, whole, j - 1, j};
        else if (j >= n)
            band = {start, half, n - 1, n - 1};
        if (j == n + 1 && band.start + band.length < extent)
            band.length = extent - band.start;
        if (band.length > 0 && band.start < extent)
            bands.push_back(band);
        start += band.length;
    }
    return bands;
}

// Where each pixel of a line sits: its band's neighbours, its offset and the band's length.
struct LinePlace {
    int before;
    int after;
    float offset;
    float length;
};

std::vector<LinePlace> PlaceLine(const std::vector<Band>& bands, int extent)
{
    std::vector<LinePlace> places(std::size_t(extent), LinePlace{0, 0, 0.0f, 1.0f});
    for (const Band& band : bands)
        for (int i = 0; i < band.length && band.start + i < extent; ++i)
            places[std::size_t(band.start + i)] = {band.before, band.after, float(i), float(band.length)};
    return places;
}

}  // namespace

void ApplyClahe(FloatPlane& src, FloatPlane& dst, float radius, float strength, float smoothness)
{
    const int width = src.width;
    const int height = src.height;
    if (width <= 0 || height <= 0)
        return;
    NormalizePlane(src);

    // More tiles than pixels per side would only cost memory.
    float r = radius > 1.0f ? radius : 1.0f;
    r = std::min(r, float(std::max(width, height)));
    const TileGrid rows = MakeTileGrid(height, r);
    const TileGrid cols = MakeTileGrid(width, r);
    const int tileCount = rows.count * cols.count;

    std::vector<CFloatHistogram> maps(static_cast<std::size_t>(tileCount));
    const float clipFactor = (1.0f - smoothness) * 7.0f + 1.5f;
    ParallelForWithPulse(0, tileCount, std::size_t(width) * std::size_t(height) / std::size_t(tileCount), [&](int t) {
        CFloatHistogram histogram;
        FillTileHistogram(src, rows, cols, t / cols.count, t % cols.count, histogram);
        histogram.ClipAndRedistribute(clipFactor);
        maps[std::size_t(t)].MakeCumulativeMap(histogram, 0.0f, 1.0f);
        maps[std::size_t(t)].BlendWithIdentity(strength);
    });

    const std::vector<LinePlace> rowPlaces = PlaceLine(MakeBands(rows, height), height);
    const std::vector<LinePlace> colPlaces = PlaceLine(MakeBands(cols, width), width);
    ParallelForWithPulse(0, height, std::size_t(width), [&](int y) {
        const LinePlace& vp = rowPlaces[std::size_t(y)];
        const CFloatHistogram* upper = &maps[std::size_t(vp.before * cols.count)];
        const CFloatHistogram* lower = &maps[std::size_t(vp.after * cols.count)];
        const float* in = src.Row(y);
        float* out = dst.Row(y);
        const float v = vp.offset;
        const float h = vp.length;
        for (int x = 0; x < width; ++x) {
            const LinePlace& up = colPlaces[std::size_t(x)];
            const float s = in[x] / kTop;
            const float ul = upper[up.before].Lookup(s) * kTop;
            const float ur = upper[up.after].Lookup(s) * kTop;
            const float ll = lower[up.before].Lookup(s) * kTop;
            const float lr = lower[up.after].Lookup(s) * kTop;
            const float u = up.offset;
            const float w = up.length;
            out[x] = (((w - u) * ll + u * lr) * v + (u * ur + (w - u) * ul) * (h - v)) / (w * h);
        }
    });
}
