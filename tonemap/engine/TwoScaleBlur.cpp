/*
 * Blurs an image's lightness, or its colour, at two Gaussian sigmas together using the separable
 * Deriche recursive filter. Each column is loaded, filtered causally and anticausally with both
 * coefficient sets and summed into out1 and out2; each row of both outputs is then filtered
 * horizontally in place. Every thread owns its own LineBuffers, and OpenMP shares the work only
 * when the image reaches kParallelPixels. If any thread cannot allocate its buffers, that thread
 * skips its columns and rows and the function returns false.
 */
#include "tonemap/engine/TwoScaleBlur.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>

#include "tonemap/engine/DericheGaussian.h"
#include "tonemap/engine/SketchMath.h"

namespace {

// Below this many pixels a pass runs on the calling thread.
constexpr std::size_t kParallelPixels = 1 << 16;

// One thread's line, causal and anticausal buffers.
struct LineBuffers {
    std::unique_ptr<double[]> line, causal, anticausal;

    // Uses nothrow new so a failed allocation comes back as false rather than an exception thrown
    // inside the parallel region.
    bool Allocate(std::size_t values)
    {
        line.reset(new (std::nothrow) double[values]);
        causal.reset(new (std::nothrow) double[values]);
        anticausal.reset(new (std::nothrow) double[values]);
        return line && causal && anticausal;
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
    // For colour input with three channels the line carries three values per sample, filled by
    // CopyRowClamped, and the filter runs on three channels.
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
    // Empty or missing input counts as success and leaves both outputs untouched.
    if (!pixels || width < 1 || height < 1 || channels < 1)
        return true;
    const DericheCoefficientSet k1 = DericheCoefficients(sigma1);
    const DericheCoefficientSet k2 = DericheCoefficients(sigma2);
    // Sized for the longer side at three values per sample, so the same buffers serve both the
    // column and the row passes.
    const std::size_t lineValues = std::size_t(std::max(width, height)) * 3;
    const bool parallel = std::size_t(width) * std::size_t(height) >= kParallelPixels;
    bool failed = false;

#pragma omp parallel if (parallel)
    {
        LineBuffers buffers;
        const bool ready = buffers.Allocate(lineValues);
        if (!ready) {
#pragma omp atomic write
            failed = true;
        }
#pragma omp for schedule(static)
        // Vertical pass: each column's two blurs are summed and clamped into out1 and out2, which
        // are read as width x height bytes with a stride of width.
        for (int x = 0; x < width; ++x) {
            if (!ready)
                continue;
            const int lineChannels = LoadColumn(pixels, width, height, channels, source, x, buffers.line.get());
            buffers.Filter(k1, height, lineChannels);
            AddClampLightness(buffers.causal.get(), buffers.anticausal.get(), out1 + x, width, lineChannels, height);
            buffers.Filter(k2, height, lineChannels);
            AddClampLightness(buffers.causal.get(), buffers.anticausal.get(), out2 + x, width, lineChannels, height);
        }
        // The column loop ends in a barrier: every column is stored before a row is read.
#pragma omp for schedule(static)
        for (int y = 0; y < height; ++y) {
            if (!ready)
                continue;
            // The row is copied into the line first because the result is written back over the
            // same output row.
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
