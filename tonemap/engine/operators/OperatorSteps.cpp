/*
 * Implements the shared operator steps: allocating work planes, decoding a Radiance source into
 * RGB or XYZ planes, and rendering a source through the histogram library's call sequence. Each
 * decode builds one CRadianceDecoder and shares it, read-only, with every row task, and each task
 * writes only the rows of its own row number. The library renderings allocate their own output of
 * 3 bytes a pixel and return it whatever code tmToneMapScan gives back.
 */
#include "tonemap/engine/operators/OperatorSteps.h"

#include "image/FloatPlane.h"
#include "platform/base/ProgressPulse.h"
#include "tonemap/engine/kernels/ColorMath.h"
#include "platform/base/HugePages.h"
#include "tonemap/engine/kernels/LargeAllocation.h"
#include "tonemap/engine/kernels/RadianceDecode.h"
#include "tonemap/engine/kernels/TmLibrary.h"

// Planes are allocated in list order; nothing here reports a failed allocation.
void AllocateWorkPlanes(std::initializer_list<FloatPlane*> planes, int width, int height)
{
    for (FloatPlane* plane : planes)
        AllocateLargePlane(*plane, width, height);
}

void DecodeToXyz(const CHdrImage& source, FloatPlane& x, FloatPlane& y, FloatPlane& z, float factor)
{
    // The factor goes to the decoder, and ReadRowsToXyz turns each decoded RGB row into X, Y, Z in
    // place.
    const CRadianceDecoder decoder(source, factor);
    ReadRowsToXyz(source.GetWidth(), source.GetHeight(), x, y, z,
                  [&decoder](int row, float* r, float* g, float* b) { decoder.DecodeRow(row, r, g, b); });
}

// Rows are handed out in small chunks as threads come free (here and in every row loop of the
// engine): each row is computed alone, so the result is the same for any thread count.
void DecodeWithLuminance(const CHdrImage& source, FloatPlane& r, FloatPlane& g, FloatPlane& b, FloatPlane& y)
{
    // No factor is passed here, unlike DecodeToXyz, so the decoder's own default applies.
    const CRadianceDecoder decoder(source);
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    ParallelForWithPulse(0, height, std::size_t(width), [&](int row) {
        float* rr = r.Row(row);
        float* gr = g.Row(row);
        float* br = b.Row(row);
        float* yr = y.Row(row);
        decoder.DecodeRow(row, rr, gr, br);
        // Luminance is taken from the freshly decoded row, so y always matches the r, g, b it was
        // read from.
        for (int x = 0; x < width; ++x)
            yr[x] = RgbLuminance(rr[x], gr[x], br[x]);
    });
}

void DecodeRadiance(const CHdrImage& source, FloatPlane& r, FloatPlane& g, FloatPlane& b)
{
    const CRadianceDecoder decoder(source);
    const int height = source.GetHeight();
    ParallelForWithPulse(0, height, std::size_t(source.GetWidth()), [&](int row) {
        decoder.DecodeRow(row, r.Row(row), g.Row(row), b.Row(row));
    });
}

std::unique_ptr<std::uint8_t[]> LibraryRendering(const float* scan, std::size_t count)
{
    // Sized for 3 bytes per pixel, the layout tmToneMapScan writes.
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[count * 3]);
    tmToneMapScan(scan, int(count), out.get());
    return out;
}

std::unique_ptr<std::uint8_t[]> LibraryRendering(const CHdrImage& source, float factor)
{
    // Same rendering with no observer, so no step is reported.
    return LibraryRendering(source, factor, nullptr);
}

// The library reads the source block by block as it converts, so no whole-picture float
// scan is ever built.
std::unique_ptr<std::uint8_t[]> LibraryRendering(const CHdrImage& source, float factor, const TmStepObserver& onStep)
{
    // The product is taken in size_t so a large width times height does not overflow int.
    const std::size_t count = std::size_t(source.GetWidth()) * std::size_t(source.GetHeight());
    const CRadianceDecoder decoder(source, factor);
    // The library may call this from several threads at once for disjoint pixel ranges, all
    // sharing one decoder; the pixels are always decoded into the library's buffer and that buffer
    // is returned.
    const TmScanReader read = [&decoder](std::size_t first, int n, float* buffer) {
        decoder.DecodePacked(first, n, buffer);
        return static_cast<const float*>(buffer);
    };
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[count * 3]);
    // The advice is given before the library starts writing the output.
    AdviseHugePages(out.get(), count * 3);
    tmToneMapScan(read, int(count), out.get(), onStep);
    return out;
}
