/*
 * Decodes an HDR source row by row into float planes (RGB, RGB plus luminance, or XYZ) or into one
 * packed RGB scan that the tone-mapping library renders to 8-bit RGB. Work planes are allocated
 * before any decode writes into them, and large buffers ask for huge pages. The row loops run in
 * parallel.
 */
#include "tonemap/engine/OperatorSteps.h"

#include "image/FloatPlane.h"
#include "tonemap/engine/ColorMath.h"
#include "tonemap/engine/LargeAllocation.h"
#include "tonemap/engine/RadianceDecode.h"
#include "tonemap/engine/TmLibrary.h"

// Each plane is sized to width x height before huge pages are requested, so the hint covers the
// new buffer of Count() floats.
void AllocateWorkPlanes(std::initializer_list<FloatPlane*> planes, int width, int height)
{
    for (FloatPlane* plane : planes) {
        plane->Allocate(width, height);
        PreferHugePages(plane->data.get(), plane->Count() * sizeof(float));
    }
}

void DecodeToXyz(const CHdrImage& source, FloatPlane& x, FloatPlane& y, FloatPlane& z, float factor)
{
    const CRadianceDecoder decoder(source, factor);
    const int width = source.GetWidth();
    const int height = source.GetHeight();
#pragma omp parallel for schedule(dynamic, 16)
    for (int row = 0; row < height; ++row) {
        float* xr = x.Row(row);
        float* yr = y.Row(row);
        float* zr = z.Row(row);
        // The decoder fills the three planes with RGB, and the colour matrix then turns each pixel
        // into XYZ in place, reusing the same storage.
        decoder.DecodeRow(row, xr, yr, zr);
        for (int i = 0; i < width; ++i)
            ApplyColorMatrix(xr[i], yr[i], zr[i], &xr[i], &yr[i], &zr[i], kRgbToXyz);
    }
}

// Rows are handed out in small chunks as threads come free (here and in every row loop of the
// engine): each row is computed alone, so the result is the same for any thread count.
void DecodeWithLuminance(const CHdrImage& source, FloatPlane& r, FloatPlane& g, FloatPlane& b, FloatPlane& y)
{
    const CRadianceDecoder decoder(source);
    const int width = source.GetWidth();
    const int height = source.GetHeight();
#pragma omp parallel for schedule(dynamic, 16)
    for (int row = 0; row < height; ++row) {
        float* rr = r.Row(row);
        float* gr = g.Row(row);
        float* br = b.Row(row);
        float* yr = y.Row(row);
        // Luminance is taken from the decoded RGB of the same row, so all four planes describe one
        // decode.
        decoder.DecodeRow(row, rr, gr, br);
        for (int x = 0; x < width; ++x)
            yr[x] = RgbLuminance(rr[x], gr[x], br[x]);
    }
}

void DecodeRadiance(const CHdrImage& source, FloatPlane& r, FloatPlane& g, FloatPlane& b)
{
    const CRadianceDecoder decoder(source);
    const int height = source.GetHeight();
#pragma omp parallel for schedule(dynamic, 16)
    for (int row = 0; row < height; ++row)
        decoder.DecodeRow(row, r.Row(row), g.Row(row), b.Row(row));
}

namespace {

// Packed R, G, B floats of the whole source.
std::unique_ptr<float[]> DecodeScan(const CHdrImage& source, float factor)
{
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    const std::size_t count = std::size_t(width) * std::size_t(height);
    std::unique_ptr<float[]> scan(new float[count * 3]);
    PreferHugePages(scan.get(), count * 3 * sizeof(float));
    const CRadianceDecoder decoder(source, factor);
#pragma omp parallel
    {
        // Each thread owns one row of scratch (R, G and B runs of width floats), allocated once
        // for all the rows it takes rather than once per row.
        std::unique_ptr<float[]> rows(new float[std::size_t(width) * 3]);
        float* r = rows.get();
        float* g = r + width;
        float* b = g + width;
#pragma omp for schedule(dynamic, 16)
        for (int row = 0; row < height; ++row) {
            decoder.DecodeRow(row, r, g, b);
            // The offset row · width · 3 is computed in size_t so that large pictures do not
            // overflow int.
            float* out = scan.get() + std::size_t(row) * std::size_t(width) * 3;
            for (int x = 0; x < width; ++x) {
                out[3 * x] = r[x];
                out[3 * x + 1] = g[x];
                out[3 * x + 2] = b[x];
            }
        }
    }
    return scan;
}

}  // namespace

std::unique_ptr<std::uint8_t[]> LibraryRendering(const float* scan, std::size_t count)
{
    // Three bytes per pixel, interleaved like the float scan.
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[count * 3]);
    tmToneMapScan(scan, int(count), out.get());
    return out;
}

std::unique_ptr<std::uint8_t[]> LibraryRendering(const CHdrImage& source, float factor)
{
    const std::size_t count = std::size_t(source.GetWidth()) * std::size_t(source.GetHeight());
    // The packed scan lives only until the library has rendered it.
    const std::unique_ptr<float[]> scan = DecodeScan(source, factor);
    return LibraryRendering(scan.get(), count);
}
