/*
 * Tests how CHdrImage turns RGBE pixels into display bytes. Fill builds the pixels, and
 * ComputeHistogram or SetDisplayRange sets the display range that ToDisplayDib and ToDisplayRgb
 * map through. ToDisplayExponential and ToPreviewRgb8 derive their own range from a tone curve;
 * only the first updates the image's stored range. Each test compares the output with a reference
 * formula computed locally (Decoded, ByteRule), so any change in rounding, clamping or sampling
 * shows up as a byte mismatch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "TestPictures.h"
#include "image/HdrImage.h"
#include "image/Rgbe.h"
#include "platform/base/Parallel.h"

namespace {

using Colour = std::array<float, 3>;

// Encodes each colour into 4 bytes per pixel in row-major order, then moves the buffer into the
// image with AdoptPixels, replacing whatever it held.
void Fill(CHdrImage& image, int width, int height, const std::function<Colour(int, int)>& colour)
{
    PixelBuffer pixels = NewPixelBuffer(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Colour c = colour(x, y);
            RgbeEncode(c[0], c[1], c[2], pixels.get() + (std::size_t(y) * width + x) * 4);
        }
    image.AdoptPixels(std::move(pixels), width, height);
}

// A picture spanning about six stops, with noise.
void FillNatural(CHdrImage& image, int width, int height)
{
    // Each channel becomes 2^(8v - 5); v = 0.5 gives 2^-1 = 0.5.
    const auto values = NaturalPicture(width, height, 3, 3);
    Fill(image, width, height, [&](int x, int y) {
        const double* v = &values[(std::size_t(y) * width + x) * 3];
        return Colour{float(std::exp2(8 * v[0] - 5)), float(std::exp2(8 * v[1] - 5)), float(std::exp2(8 * v[2] - 5))};
    });
}

// Reference RGBE decode: mantissa times 2^(e - 136), with exponent byte 0 meaning black; e = 129
// and mantissa 128 give 128 * 2^-7 = 1.0.
float Decoded(const std::uint8_t* pixel, int channel)
{
    return pixel[3] ? float(pixel[channel]) * std::ldexp(1.0f, pixel[3] - 136) : 0.0f;
}

// Reference byte mapping: truncate toward zero, then clamp to 0..255; v = minimum + 2.9 * step
// gives 2, and anything below the minimum gives 0.
int ByteRule(float v, float minimum, float step)
{
    const float t = std::trunc((v - minimum) / step);
    return int(std::fmin(255.0f, std::fmax(0.0f, t)));
}

// The 0x5A fill marks bytes a conversion leaves unwritten.
std::vector<std::uint8_t> Bytes(std::size_t count, std::uint8_t fill = 0x5A)
{
    return std::vector<std::uint8_t>(count, fill);
}

}  // namespace

TEST(HdrImageDisplay, UniformPictureGetsARangeOfHalfAUnit)
{
    CHdrImage image;
    Fill(image, 10, 10, [](int, int) { return Colour{0.5f, 0.5f, 0.5f}; });
    image.ComputeHistogram(255, 1);
    // With default gamma 2.2 the tone value of 0.5 is (1 - e^-0.5)^(1/2.2), about 0.65; a range
    // with no width is widened to half a unit above its minimum.
    const float v = std::pow(1.0f - std::exp(-0.5f), 1.0f / 2.2f);
    EXPECT_FLOAT_EQ(v, image.GetDisplayMinimum());
    EXPECT_FLOAT_EQ(v + 0.5f, image.GetDisplayMaximum());
    // Every sample in the first bin, the bins summing to the step.
    EXPECT_FLOAT_EQ(1.0f, image.GetHistogram()[0]);
    EXPECT_FLOAT_EQ(1.0f, image.GetHistogramMax());
}

TEST(HdrImageDisplay, BlackPictureHasAnEmptyHistogram)
{
    CHdrImage image;
    Fill(image, 8, 8, [](int, int) { return Colour{0, 0, 0}; });
    image.ComputeHistogram(255, 1);
    // An all-black picture still gets a minimum of 1e-6, never 0, and the same half-unit widening.
    EXPECT_FLOAT_EQ(1e-6f, image.GetDisplayMinimum());
    EXPECT_FLOAT_EQ(1e-6f + 0.5f, image.GetDisplayMaximum());
    EXPECT_EQ(0.0f, image.GetHistogramMax());
    auto bytes = Bytes(256);
    image.GetHistogramBytes(bytes.data());
    // Bins exist but are all empty, so every one of the 256 bytes is written as 0, not left at
    // 0x5A.
    EXPECT_EQ(Bytes(256, 0), bytes);
}

TEST(HdrImageDisplay, HistogramCountsEveryStepthGreenValue)
{
    // Columns alternate dark and bright green; with step 2 only the dark column is sampled.
    CHdrImage image;
    image.SetGamma(1.0f);
    // Red and blue are chosen not to matter; the histogram reads green. At gamma 1 the two greens
    // tone to 1 - e^-0.25 ≈ 0.22 and 1 - e^-4 ≈ 0.98.
    Fill(image, 4, 3, [](int x, int) { return Colour{9.0f, x % 2 ? 4.0f : 0.25f, 0.0f}; });
    image.ComputeHistogram(255, 1);
    const auto& all = image.GetHistogram();
    EXPECT_FLOAT_EQ(0.5f, all[0]);
    EXPECT_FLOAT_EQ(0.5f, all[254]);  // the maximum itself counts in the last bin
    float sum = 0;
    for (float bin : all)
        sum += bin;
    EXPECT_FLOAT_EQ(1.0f, sum);

    // With step 2 only columns 0 and 2 are read, all dark, so the range is flat again and the
    // single bin holds the whole sum, 2.
    image.ComputeHistogram(255, 2);
    EXPECT_FLOAT_EQ(image.GetDisplayMinimum() + 0.5f, image.GetDisplayMaximum());
    EXPECT_FLOAT_EQ(2.0f, image.GetHistogram()[0]);
}

TEST(HdrImageDisplay, HistogramBytesScaleToTheLargestBinAndStopAtTheLastBin)
{
    CHdrImage image;
    // Before any ComputeHistogram the maximum reads -1 and there are no bins to copy.
    EXPECT_EQ(-1.0f, image.GetHistogramMax());
    auto untouched = Bytes(256);
    image.GetHistogramBytes(untouched.data());  // no bins: nothing written
    EXPECT_EQ(Bytes(256), untouched);

    FillNatural(image, 64, 64);
    image.ComputeHistogram(255, 1);
    auto bytes = Bytes(256);
    image.GetHistogramBytes(bytes.data());
    const float largest = image.GetHistogramMax();
    for (int i = 0; i < 255; ++i)
        ASSERT_EQ(int(image.GetHistogram()[std::size_t(i)] * (255.0f / largest)), bytes[std::size_t(i)]) << i;
    // Only 255 bins exist for 256 bytes; the last byte is written as 0.
    EXPECT_EQ(0, bytes[255]);
    EXPECT_EQ(255, *std::max_element(bytes.begin(), bytes.end()));
}

TEST(HdrImageDisplay, DisplayBitmapIsBottomUpBgrAndStretchDarkens)
{
    CHdrImage image;
    image.SetGamma(1.0f);
    // Top row (1, 0.5, 0) and bottom row (0, 0, 0.25) then (1, 0, 0.25); at gamma 1 with range
    // 0..1 the step is 1/255, so 0.5 gives 127 and 0.25 gives 63.
    Fill(image, 2, 2, [](int x, int y) { return y == 0 ? Colour{1.0f, 0.5f, 0.0f} : Colour{float(x), 0.0f, 0.25f}; });
    image.SetDisplayRange(0.0f, 1.0f);
    auto bits = Bytes(16);
    image.ToDisplayDib(bits.data(), 2, 2, 0.0f);
    // Bottom row of the bitmap = top row of the image; the fourth byte is left alone. (1.0
    // gives 254: 1 / (1 / 255) is just below 255 in single precision.)
    EXPECT_EQ((std::vector<std::uint8_t>{63, 0, 0, 0x5A, 63, 0, 254, 0x5A, 0, 127, 254, 0x5A, 0, 127, 254, 0x5A}), bits);

    // s = 1 doubles the range: the maximum lands on 127.
    image.ToDisplayDib(bits.data(), 2, 2, 1.0f);
    // Stretch 1 makes the step (1 + 1 - 0) / 255 = 2/255: red 1.0 of the top row's second pixel
    // lands at 127 and green 0.5 at 63.
    EXPECT_EQ(127, bits[10]);
    EXPECT_EQ(63, bits[9]);
}

TEST(HdrImageDisplay, FlatRangeWidensAndAClosedSliceThresholds)
{
    CHdrImage image;
    image.SetGamma(1.0f);
    // Red is 0.25, 0.5 and 0.75; blue is 0.5 throughout.
    Fill(image, 3, 1, [](int x, int) { return Colour{0.25f * float(x + 1), 0.0f, 0.5f}; });
    image.SetDisplayRange(0.5f, 0.5f);
    auto rgb = Bytes(9);
    image.ToDisplayRgb(rgb.data(), 3, 1, 0.0f);
    // The flat range 0.5..0.5 is widened to 0.5..1.0, so the step is 0.5/255: only red 0.75 clears
    // the minimum, (0.75 - 0.5) / step = 127.5, giving 127.
    EXPECT_FLOAT_EQ(1.0f, image.GetDisplayMaximum());
    EXPECT_EQ((std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 127, 0, 0}), rgb);

    // Stretch -1 pulls the stretched maximum down to the minimum and -3 past it; both expect a
    // threshold where only values above the minimum give 255.
    for (float stretch : {-1.0f, -3.0f}) {
        image.ToDisplayRgb(rgb.data(), 3, 1, stretch);
        EXPECT_EQ((std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 255, 0, 0}), rgb) << stretch;
    }
}

TEST(HdrImageDisplay, ConversionsMatchTheirFormulaOnANaturalPicture)
{
    CHdrImage image;
    FillNatural(image, 57, 43);
    image.ComputeHistogram(255, 1);
    const float minimum = image.GetDisplayMinimum();
    const float stretch = 0.3f;
    // Stretch extends the maximum by that fraction of the range before dividing into 255 steps.
    const float step = ((image.GetDisplayMaximum() + (image.GetDisplayMaximum() - minimum) * stretch) - minimum) / 255.0f;
    auto rgb = Bytes(57 * 43 * 3);
    auto bits = Bytes(57 * 43 * 4);
    image.ToDisplayRgb(rgb.data(), 57, 43, stretch);
    image.ToDisplayDib(bits.data(), 57, 43, stretch);
    for (int y = 0; y < 43; ++y)
        for (int x = 0; x < 57; ++x) {
            const std::uint8_t* pixel = image.GetData() + (y * 57 + x) * 4;
            for (int c = 0; c < 3; ++c) {
                const int expected = ByteRule(std::pow(Decoded(pixel, c), 1.0f / 2.2f), minimum, step);
                ASSERT_EQ(expected, rgb[std::size_t(y * 57 + x) * 3 + c]) << x << "," << y;
                // The bitmap is bottom-up, so image row y is bitmap row 42 - y, and BGR order puts
                // channel c at byte 2 - c.
                ASSERT_EQ(expected, bits[std::size_t((42 - y) * 57 + x) * 4 + 2 - c]) << x << "," << y;
            }
        }
}

TEST(HdrImageDisplay, ConversionsIgnoreAnotherSize)
{
    CHdrImage image;
    FillNatural(image, 8, 6);
    image.ComputeHistogram(255, 1);
    // Any width or height other than the image's 8 x 6 must leave every byte of the buffer
    // untouched.
    auto out = Bytes(8 * 7 * 4);
    image.ToDisplayDib(out.data(), 8, 7, 0.0f);
    image.ToDisplayRgb(out.data(), 7, 6, 0.0f);
    image.ToDisplayExponential(out.data(), 8, 5, 1.0f, 2.2f, nullptr);
    image.ToPreviewRgb8(out.data(), 9, 6, 1);
    EXPECT_EQ(Bytes(8 * 7 * 4), out);
}

TEST(HdrImageDisplay, ExponentialRenderingFollowsItsCurve)
{
    CHdrImage image;
    FillNatural(image, 31, 23);
    const float k = 1.5f, g = 1.8f;
    auto plain = Bytes(31 * 23 * 3);
    image.ToDisplayExponential(plain.data(), 31, 23, k, g, nullptr);
    std::vector<std::uint8_t> neutral(256, 128);
    auto withNeutral = Bytes(31 * 23 * 3);
    image.ToDisplayExponential(withNeutral.data(), 31, 23, k, g, neutral.data());
    // A null curve behaves like one that is 128 everywhere, which adds no lift.
    EXPECT_EQ(plain, withNeutral);

    // A curve that lifts the dark half by a quarter of the range.
    std::vector<std::uint8_t> curve(256, 128);
    std::fill(curve.begin(), curve.begin() + 128, 160);
    auto lifted = Bytes(31 * 23 * 3);
    image.ToDisplayExponential(lifted.data(), 31, 23, k, g, curve.data());

    // The exponential tone curve (1 - e^(-k x))^(1/g), here with k = 1.5 and g = 1.8.
    auto v = [&](float value) { return std::pow(1.0f - std::exp(-k * value), 1.0f / g); };
    float minimum = 1e9f, maximum = -1e9f;
    for (std::size_t p = 0; p < 31 * 23; ++p) {
        const std::uint8_t* pixel = image.GetData() + p * 4;
        // Integer mean of the mantissas, truncated as integer division does, decoded with the
        // pixel's shared exponent; this per-pixel value sets the range.
        const int mean = (pixel[0] + pixel[1] + pixel[2]) / 3;
        const float m = pixel[3] ? float(mean) * std::ldexp(1.0f, pixel[3] - 136) : 0.0f;
        minimum = std::fmin(minimum, v(m));
        maximum = std::fmax(maximum, v(m));
    }
    // As for black pictures, the minimum is floored at 1e-6.
    minimum = std::fmax(minimum, 1e-6f);
    EXPECT_EQ(minimum, image.GetDisplayMinimum());
    EXPECT_EQ(maximum, image.GetDisplayMaximum());
    const float span = maximum - minimum, step = span / 255.0f;
    for (std::size_t p = 0; p < 31 * 23; ++p) {
        const std::uint8_t* pixel = image.GetData() + p * 4;
        float c[3] = {v(Decoded(pixel, 0)), v(Decoded(pixel, 1)), v(Decoded(pixel, 2))};
        // The curve is indexed by the byte bin of the mean of the three toned channels.
        const int at = int(std::trunc(((c[2] + c[1] + c[0]) / 3.0f - minimum) / step));
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(ByteRule(c[i], minimum, step), plain[p * 3 + i]) << p;
            // A curve entry of 160 lifts by span * 32/128, a quarter of the range; bins outside
            // 0..255 get no lift.
            const float lift = at >= 0 && at < 256 ? span * float(curve[std::size_t(at)] - 128) / 128.0f : 0.0f;
            ASSERT_EQ(ByteRule(c[i] + lift, minimum, step), lifted[p * 3 + i]) << p;
        }
    }
}

TEST(HdrImageDisplay, PreviewSamplesEveryStepthPixelAndBlanksTheRest)
{
    CHdrImage image;
    FillNatural(image, 100, 30);
    image.SetDisplayRange(0.125f, 0.75f);
    const int width = 40, height = 12, step = 3;
    auto out = Bytes(std::size_t(width) * height * 3);
    // Only every third pixel is read, so 100 x 30 yields 34 x 10 samples (columns 0, 3, ..., 99)
    // in a 40 x 12 output.
    image.ToPreviewRgb8(out.data(), width, height, step);
    // The preview uses its own range and leaves the stored display range as it was set.
    EXPECT_EQ(0.125f, image.GetDisplayMinimum());
    EXPECT_EQ(0.75f, image.GetDisplayMaximum());

    // The preview's tone curve is fixed at k = 2 and gamma 2.2.
    auto v = [](float value) { return std::pow(1.0f - std::exp(-2.0f * value), 1.0f / 2.2f); };
    float minimum = 1e9f, maximum = -1e9f;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 34; ++j) {
            const std::uint8_t* pixel = image.GetData() + (std::size_t(i) * step * 100 + j * step) * 4;
            const int mean = (pixel[0] + pixel[1] + pixel[2]) / 3;
            const float m = float(mean) * std::ldexp(1.0f, pixel[3] - 136);
            minimum = std::fmin(minimum, v(m));
            maximum = std::fmax(maximum, v(m));
        }
    const float stepValue = (maximum - std::fmax(minimum, 1e-6f)) / 255.0f;
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j)
            for (int c = 0; c < 3; ++c) {
                const std::uint8_t got = out[(std::size_t(i) * width + j) * 3 + c];
                // Outside the sampled 34 x 10 block every output byte is 0.
                if (i >= 10 || j >= 34) {
                    ASSERT_EQ(0, got) << j << "," << i;
                    continue;
                }
                const std::uint8_t* pixel = image.GetData() + (std::size_t(i) * step * 100 + j * step) * 4;
                ASSERT_EQ(ByteRule(v(Decoded(pixel, c)), std::fmax(minimum, 1e-6f), stepValue), got) << j << "," << i;
            }
}

TEST(HdrImageDisplay, ResultsDoNotDependOnTheThreadCount)
{
    CHdrImage image;
    FillNatural(image, 400, 300);
    image.ComputeHistogram(255, 1);
    std::vector<std::uint8_t> curve(256);
    for (int i = 0; i < 256; ++i)
        curve[std::size_t(i)] = std::uint8_t(255 - i);
    auto render = [&](int threads) {
        SetWorkerThreadCount(threads);
        image.ComputeHistogram(255, 1);
        std::vector<std::uint8_t> bits(400 * 300 * 4), rgb(400 * 300 * 3);
        image.ToDisplayDib(bits.data(), 400, 300, 0.2f);
        image.ToDisplayExponential(rgb.data(), 400, 300, 2.0f, 2.2f, curve.data());
        bits.insert(bits.end(), rgb.begin(), rgb.end());
        return bits;
    };
    const auto single = render(1);
    const auto several = render(7);
    // Reset the count so later tests do not run with 7 threads.
    SetWorkerThreadCount(0);
    EXPECT_EQ(single, several);

    // Fewer rows than threads: most threads see no pixel at all.
    CHdrImage wide;
    // Two rows across 7 threads leaves most workers with no rows; the range they compute must
    // still match the single-thread one.
    FillNatural(wide, 40000, 2);
    auto renderWide = [&](int threads) {
        SetWorkerThreadCount(threads);
        std::vector<std::uint8_t> rgb(40000 * 2 * 3);
        wide.ToDisplayExponential(rgb.data(), 40000, 2, 2.0f, 2.2f, nullptr);
        return rgb;
    };
    const auto wideSingle = renderWide(1);
    const float maximum = wide.GetDisplayMaximum();
    const auto wideSeveral = renderWide(7);
    SetWorkerThreadCount(0);
    EXPECT_EQ(maximum, wide.GetDisplayMaximum());
    EXPECT_EQ(wideSingle, wideSeveral);
}
