// The recursive Gaussian blurs of CImageFilters: rows first, stored, then columns.

// The filter's vector helpers are inlined here, so their calling convention never matters.
#pragma GCC diagnostic ignored "-Wpsabi"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "image/ImageFilters.h"
#include "image/PixelStore.h"
#include "image/RecursiveGaussian.h"

namespace {

// Lines filtered together: a row group for the row pass, a strip of columns for the column pass.
constexpr int kRowLanes = 8;
constexpr int kColumnLanes = 16;
// Below this many samples a pass runs on the calling thread: starting threads would cost more.
constexpr std::size_t kParallelSamples = 1 << 16;

// One pass over `lines` lines of n samples each. firstSample(line) points at a line's first
// sample; samples are `stride` elements apart. Every line is read and written by one thread.
template <int Lanes, typename T, typename FirstSample>
void FilterLines(const CRecursiveGaussian& gauss, int lines, int n, std::size_t stride, FirstSample firstSample)
{
    const int groups = (lines + Lanes - 1) / Lanes;
#pragma omp parallel if (std::size_t(lines) * std::size_t(n) >= kParallelSamples)
    {
        std::vector<double> buffer(std::size_t(n) * Lanes);
        T* lanes[Lanes];
#pragma omp for schedule(static)
        for (int group = 0; group < groups; ++group) {
            const int first = group * Lanes;
            const int count = std::min(Lanes, lines - first);
            // Lanes past the last line filter a copy of the first one and are not stored.
            for (int l = 0; l < Lanes; ++l)
                lanes[l] = firstSample(l < count ? first + l : first);
            double* b = buffer.data();
            for (int k = 0; k < n; ++k, b += Lanes) {
                const std::size_t at = std::size_t(k) * stride;
                for (int l = 0; l < Lanes; ++l)
                    b[l] = double(lanes[l][at]);
            }
            gauss.template FilterLanes<Lanes>(buffer.data(), n);
            b = buffer.data();
            for (int k = 0; k < n; ++k, b += Lanes) {
                const std::size_t at = std::size_t(k) * stride;
                for (int l = 0; l < count; ++l)
                    lanes[l][at] = PixelStore<T>::Round(b[l]);
            }
        }
    }
}

// Blurs the first `channels` elements of every pixel of an interleaved image.
template <typename T>
void GaussBlur(T* pixels, int width, int height, double size, int channels, int elementsPerPixel)
{
    if (!pixels || width < 3 || height < 3 || elementsPerPixel < channels)
        return;
    const CRecursiveGaussian gauss(size);
    if (!gauss.IsActive())
        return;
    const std::size_t pixelStride = std::size_t(elementsPerPixel);
    const std::size_t rowStride = std::size_t(width) * pixelStride;

    // Row pass: line (row, channel).
    FilterLines<kRowLanes, T>(gauss, height * channels, width, pixelStride, [&](int line) {
        return pixels + std::size_t(line / channels) * rowStride + std::size_t(line % channels);
    });
    // Column pass: line (column, channel), on the stored row results.
    FilterLines<kColumnLanes, T>(gauss, width * channels, height, rowStride, [&](int line) {
        return pixels + std::size_t(line / channels) * pixelStride + std::size_t(line % channels);
    });
}

}  // namespace

void CImageFilters::GaussBlurPlane(std::uint8_t* plane, int width, int height, double size)
{
    GaussBlur(plane, width, height, size, 1, 1);
}

void CImageFilters::GaussBlur8(std::uint8_t* pixels, int width, int height, double size, int elementsPerPixel)
{
    GaussBlur(pixels, width, height, size, 3, elementsPerPixel);
}

void CImageFilters::GaussBlur16(std::uint16_t* pixels, int width, int height, double size, int elementsPerPixel)
{
    GaussBlur(pixels, width, height, size, 3, elementsPerPixel);
}

void CImageFilters::GaussBlurFloat(float* pixels, int width, int height, double size, int elementsPerPixel)
{
    GaussBlur(pixels, width, height, size, 3, elementsPerPixel);
}
