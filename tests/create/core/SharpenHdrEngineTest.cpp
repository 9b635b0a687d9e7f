/*
 * Tests the HDR sharpen engine: RGBE decoding to floats and encoding back, a whole-image sharpen
 * equal to a float unsharp mask of the decoded pixels, independence from the thread count, empty
 * and null images, a grey preview, pan placement, and clamping of stored settings. Every picture
 * is built by FillImage, which calls back once per pixel to write four RGBE bytes.
 */
#include <gtest/gtest.h>

#include "create/core/SharpenHdrEngine.h"
#include "image/HdrImage.h"
#include "image/ImageFilters.h"
#include "image/Rgbe.h"
#include "platform/base/MessageBox.h"
#include "platform/base/Parallel.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace {
using PixelAt = std::function<void(int x, int y, std::uint8_t* rgbe)>;

// Allocates width * height * 4 bytes, calls pixelAt for each pixel in row order with that pixel's
// four bytes, then hands the buffer to the image.
void FillImage(CHdrImage& image, int width, int height, const PixelAt& pixelAt)
{
    PixelBuffer pixels = NewPixelBuffer(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixelAt(x, y, pixels.get() + (std::size_t(y) * width + x) * 4);
    image.AdoptPixels(std::move(pixels), width, height);
}

std::vector<std::uint8_t> PixelsOf(const CHdrImage& image)
{
    return {image.GetData(), image.GetData() + image.GetPixelCount() * 4};
}

// A busy picture: every channel and exponent varies.
void FillBusy(CHdrImage& image, int width, int height)
{
    FillImage(image, width, height, [](int x, int y, std::uint8_t* p) {
        p[0] = std::uint8_t(128 + (x * 7 + y * 3) % 128);
        p[1] = std::uint8_t((x * y) % 256);
        p[2] = std::uint8_t(128 + (x ^ y) % 128);
        // The exponent runs from 126 to 133, changing every 9 columns and every 5 rows, so
        // neighbouring blocks decode at different scales.
        p[3] = std::uint8_t(126 + (x / 9 + y / 5) % 8);
    });
}

std::vector<float> Decoded(const CHdrImage& image)
{
    std::vector<float> values(image.GetPixelCount() * 3);
    CSharpenHdrEngine::DecodeToFloat(image, values.data());
    return values;
}
}  // namespace

TEST(SharpenHdrEngine, DecodeAndEncodeFollowTheRgbeRules)
{
    CHdrImage image;
    const std::uint8_t source[][4] = {{128, 64, 0, 129}, {200, 10, 5, 0}, {255, 255, 255, 140}};
    FillImage(image, 3, 1, [&](int x, int, std::uint8_t* p) { std::copy_n(source[x], 4, p); });
    const std::vector<float> values = Decoded(image);
    // A decoded channel is its mantissa times RgbeExponentScale of the shared exponent. Index 3 is
    // the second pixel's red, whose exponent byte is 0.
    EXPECT_EQ(values[0], 128 * RgbeExponentScale(129));
    EXPECT_EQ(values[1], 64 * RgbeExponentScale(129));
    EXPECT_EQ(values[3], 0.0f);  // exponent 0 is black
    EXPECT_EQ(values[8], 255 * RgbeExponentScale(140));

    // Negative and NaN channels are stored as 0, never as the low bits of a negative product.
    const float in[] = {1.0f, -0.5f, 0.25f, -1.0f, -2.0f, -3.0f, std::nanf(""), 0.5f, 0.0f};
    // Worked example: pixel 0, (1, -0.5, 0.25), encodes as 128 at exponent 129; 0.25 is a quarter
    // of 1, giving 32; -0.5 gives 0. Pixel 1 is entirely negative and becomes four zero bytes.
    // Pixel 2's NaN red becomes 0, and its green of 0.5 becomes 128.
    CSharpenHdrEngine::EncodeFromFloat(image, in);
    const std::vector<std::uint8_t> out = PixelsOf(image);
    EXPECT_EQ((std::vector<std::uint8_t>(out.begin(), out.begin() + 4)), (std::vector<std::uint8_t>{128, 0, 32, 129}));
    EXPECT_EQ((std::vector<std::uint8_t>(out.begin() + 4, out.begin() + 8)), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(out[8], 0);
    EXPECT_EQ(out[9], 128);
}

TEST(SharpenHdrEngine, AConstantPictureStaysConstant)
{
    CHdrImage image;
    FillImage(image, 64, 48, [](int, int, std::uint8_t* p) {
        p[0] = 150, p[1] = 200, p[2] = 130, p[3] = 128;
    });
    const std::vector<std::uint8_t> before = PixelsOf(image);
    // An unsharp mask of a flat picture equals the picture, so even a strong, wide sharpen must
    // leave every byte unchanged.
    ASSERT_TRUE(CSharpenHdrEngine::SharpenHdr(&image, 100.0, 3.0));
    EXPECT_EQ(PixelsOf(image), before);
}

// Red beside blue: the mask pushes blue below 0 on the red side (and red on the blue side).
// Those channels come out as 0 and the bright side of the edge overshoots.
TEST(SharpenHdrEngine, AColouredEdgeKeepsItsDarkFringeAtZero)
{
    CHdrImage image;
    FillImage(image, 40, 8, [](int x, int, std::uint8_t* p) {
        // The red side uses 128 at exponent 129, which the encode test shows is 1.0, so a peak
        // above 1.05 means the edge overshoots by more than five per cent.
        p[0] = x < 20 ? 128 : 0, p[1] = 0, p[2] = x < 20 ? 0 : 128, p[3] = 129;
    });
    ASSERT_TRUE(CSharpenHdrEngine::SharpenHdr(&image, 100.0, 4.0));
    const std::vector<float> values = Decoded(image);
    float peakRed = 0.0f;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 40; ++x) {
            const float* v = &values[(std::size_t(y) * 40 + x) * 3];
            EXPECT_EQ(v[1], 0.0f);
            EXPECT_EQ(v[x < 20 ? 2 : 0], 0.0f) << "x " << x;
            peakRed = std::max(peakRed, v[0]);
        }
    EXPECT_GT(peakRed, 1.05f);
}

// The whole-image sharpen is the float unsharp mask of the decoded pixels, encoded.
TEST(SharpenHdrEngine, SharpensTheDecodedPixelsAndEncodesTheResult)
{
    CHdrImage image;
    FillBusy(image, 57, 31);
    std::vector<float> expected = Decoded(image);
    // A sharpen amount of 20 corresponds to the 0.2 passed here, with the same radius of 1.5.
    // Every output pixel must equal RgbeEncode of these filtered floats byte for byte.
    CImageFilters::UnsharpMaskFloat(expected.data(), 57, 31, 1.5, 0.2, 0.0, 3);
    ASSERT_TRUE(CSharpenHdrEngine::SharpenHdr(&image, 20.0, 1.5));
    for (std::size_t i = 0; i < image.GetPixelCount(); ++i) {
        std::uint8_t rgbe[4];
        RgbeEncode(expected[i * 3], expected[i * 3 + 1], expected[i * 3 + 2], rgbe);
        ASSERT_TRUE(std::equal(rgbe, rgbe + 4, image.GetData() + i * 4)) << "pixel " << i;
    }
}

TEST(SharpenHdrEngine, ResultsDoNotDependOnTheThreadCount)
{
    std::vector<std::uint8_t> results[2];
    const int threads[2] = {1, 5};
    for (int run = 0; run < 2; ++run) {
        // Both runs build the same 420 x 310 picture afresh, so any difference can only come from
        // how rows are split between threads.
        SetWorkerThreadCount(threads[run]);
        CHdrImage image;
        FillBusy(image, 420, 310);
        ASSERT_TRUE(CSharpenHdrEngine::SharpenHdr(&image, 80.0, 2.5));
        results[run] = PixelsOf(image);
    }
    // Resetting the count to 0 keeps the five-thread setting from reaching later tests.
    SetWorkerThreadCount(0);
    EXPECT_EQ(results[0], results[1]);
}

TEST(SharpenHdrEngine, AnImageWithoutPixelsIsLeftAlone)
{
    CHdrImage empty;
    // Both an image without pixels and a null pointer count as success, and neither gains data.
    EXPECT_TRUE(CSharpenHdrEngine::SharpenHdr(&empty, 20.0, 1.5));
    EXPECT_FALSE(empty.HasData());
    EXPECT_TRUE(CSharpenHdrEngine::SharpenHdr(nullptr, 20.0, 1.5));
}

TEST(SharpenHdrEngine, PreviewOfAGreyPictureIsGrey)
{
    CHdrImage image;
    FillImage(image, 40, 30, [](int x, int, std::uint8_t* p) {
        p[0] = p[1] = p[2] = std::uint8_t(128 + x * 3), p[3] = 128;
    });
    // The buffer is pre-filled with 7, so bytes the preview fails to write would still show. Index
    // 3 * 39 is the red of the last pixel in the first row.
    std::vector<std::uint8_t> rgb(40 * 30 * 3, 7);
    CSharpenHdrEngine::ShowPreview(rgb.data(), &image, 1.0f);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        EXPECT_EQ(rgb[i], rgb[i + 1]);
        EXPECT_EQ(rgb[i], rgb[i + 2]);
    }
    EXPECT_LT(rgb[0], rgb[3 * 39]);  // brighter to the right
}

TEST(SharpenHdrEngine, PanPlacesTheViewAndSmallPicturesSitCentred)
{
    const struct {
        int image, view, start, limit;
    } cases[] = {{1000, 267, 367, 733}, {267, 267, 0, 0}, {100, 267, -83, 0}, {0, 215, -107, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(CSharpenHdrEngine::CentredPan(c.image, c.view), c.start) << c.image;
        EXPECT_EQ(CSharpenHdrEngine::PanLimit(c.image, c.view), c.limit) << c.image;
    }
}

TEST(SharpenHdrEngine, StoredSettingsAreLimitedToTheSliderRanges)
{
    const struct {
        int stored, amount, radius;
    } cases[] = {{20, 20, 20}, {-5, 0, 0}, {100, 100, 100}, {250, 100, 100}};
    for (const auto& c : cases) {
        EXPECT_EQ(CSharpenHdrEngine::ClampStoredAmount(c.stored), c.amount);
        EXPECT_EQ(CSharpenHdrEngine::ClampStoredRadius(c.stored), c.radius);
    }
}
