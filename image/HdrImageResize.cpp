// CHdrImage resizing: the two-pass triangle resampler and the bicubic resize.

#include <cmath>
#include <memory>
#include <new>

#include "image/HdrImage.h"
#include "image/HdrResampler.h"
#include "image/Rgbe.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ProgressPulse.h"
#include "platform/base/SizeLimits.h"

namespace {

// Below this many output pixels the bicubic resize runs on the calling thread.
constexpr std::size_t kParallelPixels = 1 << 16;
// Each bicubic output pixel weighs in 16 source pixels.
constexpr std::size_t kCubicTaps = 16;

// Four bytes per pixel (three mantissas and a shared exponent), so a 100 x 50 image asks for 20000
// bytes. If CheckedByteCount yields no count, the caller gets nullptr, just as for a failed
// allocation.
PixelBuffer TryAllocatePixels(int width, int height)
{
    const auto bytes = CheckedByteCount(width, height, 4);
    if (!bytes)
        return nullptr;
    return AllocatePixelBuffer(*bytes);
}

// Rows into a temporary of the new width, then columns; nullptr when memory runs out.
PixelBuffer ResampleTwoPass(const std::uint8_t* source, int sourceWidth, int sourceHeight,
                                                int width, int height)
{
    // Both buffers are requested before any work starts. The temporary has the new width but the
    // old height: resizing 800 x 600 to 400 x 300 needs a 400 x 600 temporary.
    auto temporary = TryAllocatePixels(width, sourceHeight);
    auto result = TryAllocatePixels(width, height);
    if (!temporary || !result)
        return nullptr;
    // Rows must go first, because ResampleColumns writes nothing unless its source and destination
    // widths match, and only the temporary has the output width.
    CHdrResampler::ResampleRows(source, sourceWidth, sourceHeight, temporary.get(), width);
    CHdrResampler::ResampleColumns(temporary.get(), width, sourceHeight, result.get(), width, height);
    return result;
}

// The four source indices and cubic weights (a = -1) of one output position.
struct CubicTaps {
    int index[4];
    double weight[4];
};

// Maps the output position to the source coordinate f = position * sourceSize / size, clamped to
// 0..sourceSize - 1, and repeats edge indices rather than stepping outside the source. For
// position 1, sourceSize 10 and size 4, f = 2.5, which gives indices 1, 2, 3, 4, t = 0.5 and
// weights -0.125, 0.625, 0.625, -0.125. The four weights sum to 1 for any t, and t = 0 gives 0, 1,
// 0, 0, so an exact source pixel is copied unchanged.
CubicTaps CubicTapsAt(int position, int sourceSize, int size)
{
    float f = float(position) * float(sourceSize) / float(size);
    f = Clamp(f, 0.0f, float(sourceSize - 1));
    const int i = int(f);
    CubicTaps taps;
    taps.index[0] = f >= 1.0f ? i - 1 : 0;
    taps.index[1] = f < float(sourceSize - 1) ? i : sourceSize - 1;
    taps.index[2] = f < float(sourceSize - 2) ? i + 1 : taps.index[1];
    taps.index[3] = f < float(sourceSize - 3) ? i + 2 : taps.index[2];
    const double t = double(f - std::floor(f));
    taps.weight[0] = -t * (1.0 - t) * (1.0 - t);
    taps.weight[1] = 1.0 - 2.0 * t * t + t * t * t;
    taps.weight[2] = t * (1.0 + t - t * t);
    taps.weight[3] = -t * t * (1.0 - t);
    return taps;
}

// Bicubic resize; samples are mantissa x decode entry in double precision (exponent 0 included).
void ResampleBicubic(const std::uint8_t* source, int sourceWidth, int sourceHeight, const double* decodeTable,
                     std::uint8_t* result, int width, int height)
{
    // Column taps depend only on x, so they are built once and shared by every row.
    std::vector<CubicTaps> columns(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        columns[std::size_t(x)] = CubicTapsAt(x, sourceWidth, width);
    // Each task writes one output row, and threads are used only at 65536 output pixels or more.
    ParallelForWithPulse(0, height, PulseWork(std::size_t(width), std::size_t(width) * kCubicTaps), [&](int y) {
        const CubicTaps rows = CubicTapsAt(y, sourceHeight, height);
        std::uint8_t* out = result + std::size_t(y) * width * 4;
        for (int x = 0; x < width; ++x, out += 4) {
            const CubicTaps& cols = columns[std::size_t(x)];
            double red = 0.0, green = 0.0, blue = 0.0;
            for (int r = 0; r < 4; ++r) {
                const std::uint8_t* row = source + std::size_t(rows.index[r]) * sourceWidth * 4;
                double alongRed = 0.0, alongGreen = 0.0, alongBlue = 0.0;
                for (int c = 0; c < 4; ++c) {
                    const std::uint8_t* pixel = row + std::size_t(cols.index[c]) * 4;
                    const double scale = decodeTable[pixel[3]];
                    alongRed += cols.weight[c] * (pixel[0] * scale);
                    alongGreen += cols.weight[c] * (pixel[1] * scale);
                    alongBlue += cols.weight[c] * (pixel[2] * scale);
                }
                red += rows.weight[r] * alongRed;
                green += rows.weight[r] * alongGreen;
                blue += rows.weight[r] * alongBlue;
            }
            // Overshoot below 0 at sharp edges is clamped by the encoder.
            RgbeEncode(float(red), float(green), float(blue), out);
        }
    }, std::size_t(width) * std::size_t(height) >= kParallelPixels);
}

}  // namespace

// An empty source or a non-positive size returns at once. On an allocation failure a message is
// shown and this image is left unchanged. Settings and range are copied only once the new pixels
// exist.
void CHdrImage::ResampleFrom(const CHdrImage& source, int width, int height)
{
    if (!source.HasData() || width < 1 || height < 1)
        return;
    auto pixels = ResampleTwoPass(source.GetData(), source.m_nWidth, source.m_nHeight, width, height);
    if (!pixels) {
        AfxMessageBox("Memory allocation error!");
        return;
    }
    CopySettingsAndRangeFrom(source);
    AdoptPixels(std::move(pixels), width, height);
}

// Resizes in place. The bicubic path reads through this image's decode table into a single new
// buffer, while the triangle path also needs a temporary. On any failure the old pixels stay.
void CHdrImage::Resize(int width, int height, bool bicubic)
{
    if (!HasData() || width < 1 || height < 1)
        return;
    PixelBuffer pixels;
    if (bicubic) {
        pixels = TryAllocatePixels(width, height);
        if (pixels)
            ResampleBicubic(m_pData.get(), m_nWidth, m_nHeight, m_decodeTable, pixels.get(), width, height);
    } else {
        pixels = ResampleTwoPass(m_pData.get(), m_nWidth, m_nHeight, width, height);
    }
    if (!pixels) {
        AfxMessageBox("Memory allocation error!");
        return;
    }
    AdoptPixels(std::move(pixels), width, height);
}
