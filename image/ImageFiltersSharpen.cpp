// The sharpeners of CImageFilters: unsharp mask with a threshold and the hue-weighted unsharp
// mask. Both blur a copy with the recursive Gaussian and add back the difference.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "image/ImageFilters.h"
#include "image/PixelStore.h"
#include "image/RgbToHls.h"
#include "platform/base/HugePages.h"
#include "platform/base/ProgressPulse.h"

namespace {

// Only the first three elements of each pixel are read and written; any further elements keep
// their values.
constexpr int kChannels = 3;
// Below this many pixels the difference pass runs on the calling thread.
constexpr std::size_t kParallelPixels = 1 << 16;

// Sharpening strength by whole degree of hue (0 red, 120 green, 240 blue), out of 255.
constexpr std::uint8_t kHueWeight[361] = {
    255, 255, 254, 252, 252, 250, 248, 248, 246, 245, 243, 243, 241, 239, 239, 238, 235, 233, 233, 232,
    230, 230, 227, 226, 224, 224, 222, 221, 221, 219, 217, 217, 216, 214, 212, 212, 210, 209, 209, 205,
    204, 203, 203, 201, 200, 200, 198, 196, 194, 194, 192, 190, 190, 189, 187, 187, 185, 183, 181, 181,
    180, 178, 178, 176, 174, 172, 172, 172, 171, 171, 169, 167, 166, 166, 164, 162, 162, 161, 159, 159,
    157, 156, 154, 154, 153, 151, 151, 150, 148, 147, 147, 146, 144, 144, 143, 142, 141, 141, 140, 139,
    139, 137, 136, 136, 135, 135, 133, 133, 132, 131, 131, 131, 130, 129, 129, 129, 128, 128, 128, 128,
    128, 128, 128, 128, 128, 128, 129, 129, 130, 130, 131, 131, 132, 134, 134, 134, 135, 136, 136, 139,
    140, 140, 141, 142, 144, 144, 145, 146, 146, 148, 149, 149, 151, 152, 154, 154, 156, 157, 157, 161,
    162, 164, 164, 165, 166, 166, 168, 170, 171, 171, 173, 175, 175, 177, 179, 179, 181, 183, 185, 185,
    187, 189, 189, 191, 192, 194, 194, 196, 198, 198, 200, 202, 204, 204, 206, 208, 208, 210, 212, 212,
    213, 215, 217, 217, 219, 221, 221, 222, 224, 226, 226, 227, 229, 229, 232, 234, 235, 235, 237, 238,
    238, 239, 242, 242, 243, 244, 245, 245, 248, 249, 249, 249, 251, 252, 252, 253, 254, 254, 255, 255,
    255, 255, 255, 255, 255, 254, 253, 253, 252, 250, 249, 249, 247, 244, 244, 241, 238, 235, 235, 232,
    229, 229, 226, 222, 219, 219, 215, 210, 210, 206, 202, 202, 198, 194, 191, 191, 187, 181, 181, 177,
    173, 170, 170, 164, 161, 161, 157, 152, 149, 149, 145, 142, 142, 139, 135, 135, 134, 131, 129, 129,
    128, 128, 128, 128, 129, 130, 130, 131, 133, 133, 135, 137, 140, 140, 142, 144, 144, 147, 150, 150,
    153, 156, 159, 159, 162, 166, 166, 169, 172, 174, 174, 178, 181, 181, 185, 189, 192, 192, 196, 200,
    200, 203, 205, 205, 210, 214, 217, 217, 221, 224, 224, 227, 232, 235, 235, 239, 243, 243, 246, 249,
    253,
};

// The primary template is declared but not defined, so only the three specializations below exist,
// each routing to the public three-channel blur. Any other sample type fails to link.
template <typename T>
void GaussBlurPixels(T* pixels, int width, int height, double size, int elementsPerPixel);

template <>
void GaussBlurPixels(std::uint8_t* pixels, int width, int height, double size, int elementsPerPixel)
{
    CImageFilters::GaussBlur8(pixels, width, height, size, elementsPerPixel);
}

template <>
void GaussBlurPixels(std::uint16_t* pixels, int width, int height, double size, int elementsPerPixel)
{
    CImageFilters::GaussBlur16(pixels, width, height, size, elementsPerPixel);
}

template <>
void GaussBlurPixels(float* pixels, int width, int height, double size, int elementsPerPixel)
{
    CImageFilters::GaussBlurFloat(pixels, width, height, size, elementsPerPixel);
}

// Callers return with the pixels unchanged on a null pointer, a non-positive side or fewer than
// three elements per pixel.
bool ValidArguments(const void* pixels, int width, int height, int elementsPerPixel)
{
    return pixels && width > 0 && height > 0 && elementsPerPixel >= kChannels;
}

// Blurs the pixels in place and returns the unblurred copy. The copy of a large picture is
// made by rows on every core into huge pages: done serially, page by page, it cost more than
// the blur.
template <typename T>
std::unique_ptr<T[]> BlurKeepingOriginal(T* pixels, int width, int height, double size, int elementsPerPixel)
{
    // The copy holds whole rows, extra elements included, and is taken before the in-place blur.
    // Rows are copied on separate threads only at 65536 pixels or more.
    const std::size_t rowElements = std::size_t(width) * std::size_t(elementsPerPixel);
    std::unique_ptr<T[]> original(new T[rowElements * std::size_t(height)]);
    AdviseHugePages(original.get(), rowElements * std::size_t(height) * sizeof(T));
    ParallelForWithPulse(0, height, std::size_t(width), [&](int y) {
        std::memcpy(original.get() + std::size_t(y) * rowElements, pixels + std::size_t(y) * rowElements,
                    rowElements * sizeof(T));
    }, std::size_t(width) * std::size_t(height) >= kParallelPixels);
    // The blur returns without change when a side is below 3 or the filter for size is inactive.
    // Every difference is then 0, and sharpening leaves the picture as it was.
    GaussBlurPixels(pixels, width, height, size, elementsPerPixel);
    return original;
}

// Integer difference, dropped when |2d| is below the threshold.
int ThresholdedDifference(int original, int blurred, int threshold)
{
    // With threshold 10, an original of 105 over a blur of 100 gives d = 5 and |2d| = 10, which is
    // kept, while 104 gives |2d| = 8 and is dropped. A threshold of 0 or below keeps every
    // difference.
    const int d = original - blurred;
    return std::abs(2 * d) < threshold ? 0 : d;
}

// Blurs in place while keeping a copy, then rebuilds each channel from the copy and the blurred
// value, one row per task.
template <typename T>
void UnsharpMaskIntegers(T* pixels, int width, int height, double size, double amount, int threshold,
                         int elementsPerPixel)
{
    if (!ValidArguments(pixels, width, height, elementsPerPixel))
        return;
    const std::unique_ptr<T[]> original = BlurKeepingOriginal(pixels, width, height, size, elementsPerPixel);
    const std::size_t rowElements = std::size_t(width) * std::size_t(elementsPerPixel);
    ParallelForWithPulse(0, height, std::size_t(width), [&](int y) {
        const std::size_t start = std::size_t(y) * rowElements;
        for (std::size_t i = start; i < start + rowElements; i += std::size_t(elementsPerPixel)) {
            for (int c = 0; c < kChannels; ++c) {
                // The original is pushed away from its blurred value by amount times the
                // difference, computed in double, then brought back to T by
                // PixelStore<T>::Truncate. With amount 1.5, original 120, blur 100 and threshold
                // 0, the result is 120 + 1.5 * 20 = 150.
                const int sharp = original[i + c];
                // Each element reads only its own blurred value before overwriting it, so the
                // in-place writes never feed into another element's difference.
                const int d = ThresholdedDifference(sharp, pixels[i + c], threshold);
                pixels[i + c] = PixelStore<T>::Truncate(sharp + amount * d);
            }
        }
    }, std::size_t(width) * std::size_t(height) >= kParallelPixels);
}

// toByteScale divides each blurred sample before the colour conversion: it is 1 for 8-bit samples
// and 256 for 16-bit ones, so 65535 becomes about 256.
template <typename T>
void HueWeightedSharpen(T* pixels, int width, int height, double size, double amount, int threshold,
                        int elementsPerPixel, float toByteScale)
{
    if (!ValidArguments(pixels, width, height, elementsPerPixel))
        return;
    const std::unique_ptr<T[]> original = BlurKeepingOriginal(pixels, width, height, size, elementsPerPixel);
    const std::size_t rowElements = std::size_t(width) * std::size_t(elementsPerPixel);
    ParallelForWithPulse(0, height, std::size_t(width), [&](int y) {
        const std::size_t start = std::size_t(y) * rowElements;
        for (std::size_t i = start; i < start + rowElements; i += std::size_t(elementsPerPixel)) {
            // Hue and saturation come from the blurred pixel and are read before any channel is
            // overwritten, so all three channels share one weight.
            T* blurred = pixels + i;
            const HlsColor hls = RgbToHls(float(blurred[0]) / toByteScale, float(blurred[1]) / toByteScale,
                                          float(blurred[2]) / toByteScale);
            // The hue is clamped to 0..360 and truncated to a whole degree, which indexes the
            // 361-entry table.
            const int hue = int(std::fmin(std::fmax(hls.hue, 0.0f), 360.0f));
            // weight = table / 255 * saturation / 360, so an entry of 255 with saturation 180
            // gives 0.5. Zero saturation gives 0, which adds nothing to the original.
            const float weight = float(kHueWeight[hue]) / 255.0f * hls.saturation / 360.0f;
            for (int c = 0; c < kChannels; ++c) {
                const int sharp = original[i + c];
                const int d = ThresholdedDifference(sharp, blurred[c], threshold);
                // The weighted difference is formed in float, then scaled by amount and added to
                // the original in double.
                blurred[c] = PixelStore<T>::Truncate(double(weight * float(d)) * amount + sharp);
            }
        }
    }, std::size_t(width) * std::size_t(height) >= kParallelPixels);
}

}  // namespace

// 8-bit and 16-bit samples share the integer path, and threshold is measured in that type's sample
// units.
void CImageFilters::UnsharpMask8(std::uint8_t* pixels, int width, int height, double size, double amount,
                                 int threshold, int elementsPerPixel)
{
    UnsharpMaskIntegers(pixels, width, height, size, amount, threshold, elementsPerPixel);
}

void CImageFilters::UnsharpMask16(std::uint16_t* pixels, int width, int height, double size, double amount,
                                  int threshold, int elementsPerPixel)
{
    UnsharpMaskIntegers(pixels, width, height, size, amount, threshold, elementsPerPixel);
}

// The float version keeps fractions. The test truncates 2d towards zero, so with threshold 0.5 a
// difference of 0.3 (2d truncates to 0) is dropped and 0.6 (truncates to 1) is kept. Results are
// stored without clamping, so they can leave the input's range.
void CImageFilters::UnsharpMaskFloat(float* pixels, int width, int height, double size, double amount,
                                     double threshold, int elementsPerPixel)
{
    if (!ValidArguments(pixels, width, height, elementsPerPixel))
        return;
    const std::unique_ptr<float[]> original = BlurKeepingOriginal(pixels, width, height, size, elementsPerPixel);
    const std::size_t rowElements = std::size_t(width) * std::size_t(elementsPerPixel);
    ParallelForWithPulse(0, height, std::size_t(width), [&](int y) {
        const std::size_t start = std::size_t(y) * rowElements;
        for (std::size_t i = start; i < start + rowElements; i += std::size_t(elementsPerPixel)) {
            for (int c = 0; c < kChannels; ++c) {
                const float sharp = original[i + c];
                float d = sharp - pixels[i + c];
                if (threshold > std::fabs(std::trunc(2.0f * d)))
                    d = 0.0f;
                pixels[i + c] = float(sharp + amount * d);
            }
        }
    }, std::size_t(width) * std::size_t(height) >= kParallelPixels);
}

void CImageFilters::HueWeightedSharpen8(std::uint8_t* pixels, int width, int height, double size, double amount,
                                        int threshold, int elementsPerPixel)
{
    HueWeightedSharpen(pixels, width, height, size, amount, threshold, elementsPerPixel, 1.0f);
}

void CImageFilters::HueWeightedSharpen16(std::uint16_t* pixels, int width, int height, double size, double amount,
                                         int threshold, int elementsPerPixel)
{
    HueWeightedSharpen(pixels, width, height, size, amount, threshold, elementsPerPixel, 256.0f);
}
