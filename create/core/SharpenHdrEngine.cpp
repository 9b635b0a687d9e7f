/*
 * Sharpens an RGBE image by decoding it into a float buffer of three channels a pixel, running an
 * unsharp mask on that buffer and encoding the result back into the same bytes. Decoding and
 * encoding walk the image row by row on several threads, and each row touches only its own pixels.
 * The class also holds the preview rendering and the clamping of stored slider values.
 */
#include "create/core/SharpenHdrEngine.h"

#include "image/HdrImage.h"
#include "image/ImageFilters.h"
#include "image/RgbeCodec.h"
#include "platform/base/HugePages.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ProgressPulse.h"
#include "tonemap/engine/ToneMapEngine.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {
constexpr int kChannels = 3;

// pixel(i) for every pixel index, rows split across threads, with progress pulses between bands.
template <typename PerPixel>
void ForEachPixelByRows(int width, int height, const PerPixel& pixel)
{
    // Row y covers pixel indices y x width up to y x width + width - 1; with width 4, row 2 covers
    // 8 to 11, so no two rows share an index.
    ParallelForWithPulse(0, height, std::size_t(width), [&](int y) {
        const std::size_t first = std::size_t(y) * std::size_t(width);
        for (std::size_t i = first; i < first + std::size_t(width); ++i)
            pixel(i);
    });
}
}  // namespace

bool CSharpenHdrEngine::SharpenHdr(CHdrImage* image, double amount, double radius)
{
    // A null image or one without data counts as success and nothing is changed.
    if (!image || !image->HasData())
        return true;
    // Everything that can fail comes before the pixels are written; encoding cannot fail.
    try {
        // Three floats a pixel: a 100 x 50 image needs 15000 floats.
        const std::size_t count = image->GetPixelCount() * kChannels;
        const std::unique_ptr<float[]> buffer(new float[count]);
        AdviseHugePages(buffer.get(), count * sizeof(float));
        DecodeToFloat(*image, buffer.get());
        // Amount arrives in percent and the filter takes a fraction: 20 becomes 0.2.
        CImageFilters::UnsharpMaskFloat(buffer.get(), image->GetWidth(), image->GetHeight(), radius, amount / 100.0,
                                        0.0, kChannels);
        EncodeFromFloat(*image, buffer.get());
    } catch (const std::bad_alloc&) {
        AfxMessageBox("Memory allocation error!");
        return false;
    }
    return true;
}

void CSharpenHdrEngine::DecodeToFloat(const CHdrImage& image, float* out)
{
    // RGBE pixels take 4 bytes each, so pixel i starts at byte i x 4 while its floats start at i x
    // 3.
    const std::uint8_t* pixels = image.GetData();
    if (!pixels || !out)
        return;
    ForEachPixelByRows(image.GetWidth(), image.GetHeight(),
                       [&](std::size_t i) { RgbeCodec::Decode(pixels + i * 4, out + i * kChannels); });
}

void CSharpenHdrEngine::EncodeFromFloat(CHdrImage& image, const float* in)
{
    std::uint8_t* pixels = image.GetData();
    if (!pixels || !in)
        return;
    ForEachPixelByRows(image.GetWidth(), image.GetHeight(),
                       [&](std::size_t i) { RgbeCodec::Encode(in + i * kChannels, pixels + i * 4); });
}

void CSharpenHdrEngine::ShowPreview(std::uint8_t* pixels, CHdrImage* image, float gamma)
{
    // The engine's display mapping is this very rendering; a hidden engine lends it.
    CToneMapEngine engine;
    engine.MapForDisplay(pixels, image, gamma);
}

// A stored 150 becomes 100 and -5 becomes 0.
int CSharpenHdrEngine::ClampStoredAmount(int amount) { return std::clamp(amount, 0, kMaxAmount); }

int CSharpenHdrEngine::ClampStoredRadius(int radiusTenths) { return std::clamp(radiusTenths, 0, kMaxRadiusTenths); }
