#include "tonemap/engine/kernels/TwoScaleBlur.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>

#include "tonemap/engine/filters/SketchMath.h"
#include "tonemap/engine/kernels/DericheGaussian.h"

namespace {

// Below this many pixels a pass runs on the calling thread.
constexpr std::size_t kParallelPixels = 1 << 16;
// Columns are blurred a strip at a time: the strip is copied out of the picture and the
// results are stored back row by row, so the picture is walked by whole rows of the strip
// instead of one byte per row and column.
constexpr int kStripColumns = 32;

// One thread's line, causal and anticausal buffers, the strip of source pixels and the two
// strips of blurred columns.
struct ThreadBuffers {
    std::unique_ptr<double[]> line, causal, anticausal;
    std::unique_ptr<std::uint8_t[]> source, strip1, strip2;

    bool Allocate(std::size_t lineValues, int height, int channels)
    {
        const std::size_t stripBytes = std::size_t(height) * kStripColumns;
        line.reset(new (std::nothrow) double[lineValues]);
        causal.reset(new (std::nothrow) double[lineValues]);
        anticausal.reset(new (std::nothrow) double[lineValues]);
        source.reset(new (std::nothrow) std::uint8_t[stripBytes * channels]);
        strip1.reset(new (std::nothrow) std::uint8_t[stripBytes]);
        strip2.reset(new (std::nothrow) std::uint8_t[stripBytes]);
        return line && causal && anticausal && source && strip1 && strip2;
    }

    // Copies columns first..first + columns - 1 of the picture as a picture of their own.
    void CopySourceStrip(const std::uint8_t* pixels, int width, int height, int channels, int first, int columns)
    {
        const std::size_t rowBytes = std::size_t(columns) * channels;
        for (int y = 0; y < height; ++y)
            std::copy_n(pixels + (std::size_t(y) * width + first) * channels, rowBytes,
                        source.get() + std::size_t(y) * rowBytes);
    }

    // Filters the line (count samples of `channels`) into the causal and anticausal buffers.
    void Filter(const DericheCoefficientSet& k, int count, int channels)
    {
        DericheCausal(k, line.get(), causal.get(), count, channels);
        DericheAnticausal(k, line.get(), anticausal.get(), count, channels);
    }
};

// Fills the line with column x of the source; returns the channels of the line.
int LoadColumn(const std::uint8_t* pixels, int width, int height, int channels, BlurSource source, int x,
               double* line)
{
    if (source == BlurSource::Colour && channels == 3) {
        CopyRowClamped(pixels, line, x, 0, width, height);
        return 3;
    }
    const std::size_t stride = std::size_t(width) * channels;
    const std::uint8_t* p = pixels + std::size_t(x) * channels;
    for (int y = 0; y < height; ++y, p += stride)
        line[y] = channels >= 3 ? RgbLightness(p[0], p[1], p[2]) : p[0];
    return 1;
}

}  // namespace

bool BlurLightnessTwoScales(const std::uint8_t* pixels, int width, int height, int channels, BlurSource source,
                            double sigma1, double sigma2, std::uint8_t* out1, std::uint8_t* out2)
{
    if (!pixels || width < 1 || height < 1 || channels < 1)
        return true;
    const DericheCoefficientSet k1 = DericheCoefficients(sigma1);
    const DericheCoefficientSet k2 = DericheCoefficients(sigma2);
    const std::size_t lineValues = std::size_t(std::max(width, height)) * 3;
    const int strips = (width + kStripColumns - 1) / kStripColumns;
    const bool parallel = std::size_t(width) * std::size_t(height) >= kParallelPixels;
    bool failed = false;

#pragma omp parallel if (parallel)
    {
        ThreadBuffers buffers;
        const bool ready = buffers.Allocate(lineValues, height, channels);
        if (!ready) {
#pragma omp atomic write
            failed = true;
        }
#pragma omp for schedule(static)
        for (int strip = 0; strip < strips; ++strip) {
            if (!ready)
                continue;
            const int first = strip * kStripColumns;
            const int columns = std::min(kStripColumns, width - first);
            buffers.CopySourceStrip(pixels, width, height, channels, first, columns);
            for (int i = 0; i < columns; ++i) {
                const int lineChannels =
                    LoadColumn(buffers.source.get(), columns, height, channels, source, i, buffers.line.get());
                buffers.Filter(k1, height, lineChannels);
                AddClampLightness(buffers.causal.get(), buffers.anticausal.get(), buffers.strip1.get() + i,
                                  kStripColumns, lineChannels, height);
                buffers.Filter(k2, height, lineChannels);
                AddClampLightness(buffers.causal.get(), buffers.anticausal.get(), buffers.strip2.get() + i,
                                  kStripColumns, lineChannels, height);
            }
            for (int y = 0; y < height; ++y) {
                const std::size_t at = std::size_t(y) * width + first;
                std::copy_n(buffers.strip1.get() + std::size_t(y) * kStripColumns, columns, out1 + at);
                std::copy_n(buffers.strip2.get() + std::size_t(y) * kStripColumns, columns, out2 + at);
            }
        }
        // The strip loop ends in a barrier: every column is stored before a row is read.
#pragma omp for schedule(static)
        for (int y = 0; y < height; ++y) {
            if (!ready)
                continue;
            std::uint8_t* rows[2] = {out1 + std::size_t(y) * width, out2 + std::size_t(y) * width};
            const DericheCoefficientSet* ks[2] = {&k1, &k2};
            for (int i = 0; i < 2; ++i) {
                std::copy(rows[i], rows[i] + width, buffers.line.get());
                buffers.Filter(*ks[i], width, 1);
                AddClampRow(buffers.causal.get(), buffers.anticausal.get(), rows[i], 1, width);
            }
        }
    }
    return !failed;
}
