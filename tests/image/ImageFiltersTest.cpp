/*
 * Checks CImageFilters against reference computations and invariants. TrueGaussian is a direct
 * separable convolution that bounds the recursive Gaussian's error. DirectStackBlur recomputes the
 * stack blur as a triangle-weighted sum scaled by a multiplier and shift, which the filter must
 * match exactly. Other tests check that constant pictures survive every blur and sharpener, that
 * the 8-bit, 16-bit and float variants agree, which inputs are skipped, how unsharp masking
 * applies its threshold and amount, and that results are identical at one and seven worker
 * threads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "TestPictures.h"
#include "image/ImageFilters.h"
#include "platform/base/Parallel.h"

namespace {

// Direct convolution with a sampled, normalised Gaussian; edges repeat the border pixel.
std::vector<double> TrueGaussian(const std::vector<double>& plane, int width, int height, double sigma)
{
    // Four sigmas on each side: sigma 2.5 gives radius 10 and 21 taps.
    const int radius = int(std::ceil(sigma * 4));
    std::vector<double> kernel(std::size_t(2 * radius + 1));
    double sum = 0;
    // Weights are summed as they are stored, then divided by that sum, so the kernel adds to 1 and
    // a constant input stays constant.
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[std::size_t(i + radius)] = std::exp(-i * i / (2 * sigma * sigma));
    for (double& k : kernel)
        k /= sum;
    // One pass along rows or down columns, with positions beyond the edge clamped to the border
    // pixel. The row pass runs first.
    auto pass = [&](const std::vector<double>& in, bool rows) {
        std::vector<double> out(in.size());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                double v = 0;
                for (int i = -radius; i <= radius; ++i) {
                    const int sx = rows ? std::clamp(x + i, 0, width - 1) : x;
                    const int sy = rows ? y : std::clamp(y + i, 0, height - 1);
                    v += kernel[std::size_t(i + radius)] * in[std::size_t(sy) * width + sx];
                }
                out[std::size_t(y) * width + x] = v;
            }
        return out;
    };
    return pass(pass(plane, true), false);
}

// The published stack blur scale of a few radii.
struct StackScale {
    int radius;
    std::uint64_t multiplier;
    int shift;
};
// Each multiplier and shift pair stands for division by (radius + 1)², the sum of the triangle
// weights. For radius 1, 512 / 2^11 = 1/4; for radius 2, 456 / 2^12 ≈ 0.1113 against 1/9 ≈ 0.1111.
constexpr StackScale kPublishedScales[] = {{1, 512, 11}, {2, 456, 12}, {5, 456, 14}, {18, 364, 17},
                                           {89, 259, 21}, {90, 507, 22}, {254, 259, 24}};

std::vector<std::uint8_t> DirectStackBlur(std::vector<std::uint8_t> plane, int width, int height, const StackScale& s)
{
    const int r = s.radius;
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::uint8_t> out(plane.size());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint64_t sum = 0;
                for (int i = -r; i <= r; ++i) {
                    const int sx = pass == 0 ? std::clamp(x + i, 0, width - 1) : x;
                    const int sy = pass == 0 ? y : std::clamp(y + i, 0, height - 1);
                    // Weights fall from r + 1 at the centre to 1 at the ends, so radius 1 uses 1,
                    // 2, 1.
                    sum += std::uint64_t(r + 1 - std::abs(i)) * plane[std::size_t(sy) * width + sx];
                }
                // Each pass truncates to 8 bits before the column pass reads it, and the filter
                // must do the same for an exact match.
                out[std::size_t(y) * width + x] = std::uint8_t((sum * s.multiplier) >> s.shift);
            }
        plane = out;
    }
    return plane;
}

template <typename T>
std::vector<T> Constant(int width, int height, int elements, T value)
{
    return std::vector<T>(std::size_t(width) * height * elements, value);
}

// Runs a kernel on copies with one thread and with several, and returns both results.
template <typename T>
void ExpectSameForAnyThreadCount(const std::vector<T>& input, const std::function<void(T*)>& kernel)
{
    // Copies of the same input are run at 1 and 7 workers. The result must differ from the input,
    // which shows the kernel acted, and both results must be identical. The global count is reset
    // to 0 afterwards.
    std::vector<T> single = input, several = input;
    SetWorkerThreadCount(1);
    kernel(single.data());
    SetWorkerThreadCount(7);
    kernel(several.data());
    SetWorkerThreadCount(0);
    EXPECT_NE(input, single);
    EXPECT_EQ(single, several);
}

}  // namespace

TEST(ImageFilters, BlursAndSharpenersKeepAConstantPictureConstant)
{
    const int w = 41, h = 29;
    // Sizes run from 0.62, just above the 0.6 that the skip test leaves alone, to 150, far wider
    // than the 41 × 29 picture. Values include 0, 1, 254 and 255 to catch rounding at both ends.
    for (double size : {0.62, 0.9, 1.7, 3.0, 4.4, 7.3, 10.0, 25.0, 150.0}) {
        for (int value : {0, 1, 77, 128, 200, 254, 255}) {
            auto plane = Constant<std::uint8_t>(w, h, 1, std::uint8_t(value));
            CImageFilters::GaussBlurPlane(plane.data(), w, h, size);
            EXPECT_EQ(Constant<std::uint8_t>(w, h, 1, std::uint8_t(value)), plane) << size << " " << value;

            auto rgb = Constant<std::uint8_t>(w, h, 3, std::uint8_t(value));
            CImageFilters::GaussBlur8(rgb.data(), w, h, size, 3);
            EXPECT_EQ(Constant<std::uint8_t>(w, h, 3, std::uint8_t(value)), rgb) << size << " " << value;
            // The sharpeners run on the already blurred rgb. On a constant picture the blur
            // difference is zero, so any change would come from rounding.
            CImageFilters::UnsharpMask8(rgb.data(), w, h, size, 0.8, 0, 3);
            EXPECT_EQ(Constant<std::uint8_t>(w, h, 3, std::uint8_t(value)), rgb) << size << " " << value;
            CImageFilters::HueWeightedSharpen8(rgb.data(), w, h, size, 1.9, 0, 3);
            EXPECT_EQ(Constant<std::uint8_t>(w, h, 3, std::uint8_t(value)), rgb) << size << " " << value;

            // Multiplying by 257 maps 8 bits onto 16 exactly, so 255 becomes 65535.
            const auto value16 = std::uint16_t(value * 257);
            auto rgb16 = Constant<std::uint16_t>(w, h, 3, value16);
            CImageFilters::GaussBlur16(rgb16.data(), w, h, size, 3);
            CImageFilters::UnsharpMask16(rgb16.data(), w, h, size, 0.12, 0, 3);
            CImageFilters::HueWeightedSharpen16(rgb16.data(), w, h, size, 1.5, 0, 3);
            EXPECT_EQ(Constant<std::uint16_t>(w, h, 3, value16), rgb16) << size << " " << value;
        }
    }
    // The stack blur is tried on white only, where full-scale sums must scale back to exactly 255.
    // With the radius-1 scale: 255 × 4 = 1020, × 512 = 522240, >> 11 = 255.
    for (int radius : {1, 7, 254}) {
        auto plane = Constant<std::uint8_t>(w, h, 1, 255);
        CImageFilters::StackBlur(plane.data(), w, h, radius, radius);
        EXPECT_EQ(Constant<std::uint8_t>(w, h, 1, 255), plane) << radius;
    }
}

TEST(ImageFilters, ColouredConstantPictureStaysUnderHueWeightedSharpening)
{
    const int w = 20, h = 20;
    // Every pixel is 200, 40, 90, so hue and saturation are the same everywhere and the blur
    // difference is zero.
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < w * h; ++i)
        rgb.insert(rgb.end(), {200, 40, 90});
    const auto before = rgb;
    CImageFilters::HueWeightedSharpen8(rgb.data(), w, h, 1.7, 1.9, 0, 3);
    EXPECT_EQ(before, rgb);
}

TEST(ImageFilters, FloatBlurKeepsAConstantWithinRounding)
{
    const int w = 30, h = 17;
    auto rgb = Constant<float>(w, h, 3, 0.375f);
    // Float sums are not exact, so a tolerance of 1e-6 replaces equality.
    CImageFilters::GaussBlurFloat(rgb.data(), w, h, 9.0, 3);
    for (float v : rgb)
        ASSERT_NEAR(0.375f, v, 1e-6f);
}

TEST(ImageFilters, GaussianAgreesWithATrueGaussian)
{
    // Away from the borders, where the recursion starts on the edge pixel rather than on a
    // repeated border. (Below sigma 2.5 the recursive filter is a rougher approximation.)
    const int w = 200, h = 160;
    const auto picture = NaturalPicture(w, h, 1);
    for (double sigma : {2.5, 6.0, 12.0, 20.0}) {
        auto plane = ScaledPicture<std::uint8_t>(picture, 255.0);
        std::vector<double> source(plane.begin(), plane.end());
        // The size passed is 2 × sigma, the size the test pairs with TrueGaussian(sigma).
        CImageFilters::GaussBlurPlane(plane.data(), w, h, 2 * sigma);
        const auto expected = TrueGaussian(source, w, h, sigma);
        // Pixels within 4 sigma + 2 of an edge are skipped. For sigma 6 that is 26, which leaves a
        // 148 × 108 interior.
        const int margin = int(4 * sigma) + 2;
        double worst = 0;
        for (int y = margin; y < h - margin; ++y)
            for (int x = margin; x < w - margin; ++x) {
                const std::size_t i = std::size_t(y) * w + x;
                // Compared against the rounded reference, with up to 2 levels of difference
                // allowed.
                worst = std::max(worst, std::fabs(plane[i] - std::round(expected[i])));
            }
        EXPECT_LE(worst, 2.0) << sigma;
    }
}

TEST(ImageFilters, GaussianOnEveryTypeBlursTheSameWay)
{
    const int w = 50, h = 40;
    const auto picture = NaturalPicture(w, h, 3);
    auto rgb8 = ScaledPicture<std::uint8_t>(picture, 255.0);
    // The 16-bit and float copies hold the same 0–255 values, so all three results share one scale
    // and may differ only by rounding, within 1.
    std::vector<std::uint16_t> rgb16(rgb8.begin(), rgb8.end());
    std::vector<float> rgbFloat(rgb8.begin(), rgb8.end());
    CImageFilters::GaussBlur8(rgb8.data(), w, h, 6.0, 3);
    CImageFilters::GaussBlur16(rgb16.data(), w, h, 6.0, 3);
    CImageFilters::GaussBlurFloat(rgbFloat.data(), w, h, 6.0, 3);
    for (std::size_t i = 0; i < rgb8.size(); ++i) {
        ASSERT_NEAR(rgb8[i], rgb16[i], 1) << i;
        ASSERT_NEAR(rgb8[i], rgbFloat[i], 1.0f) << i;
    }
}

TEST(ImageFilters, GaussianLeavesTheFourthElementAlone)
{
    const int w = 12, h = 9;
    auto rgba = ScaledPicture<std::uint8_t>(NaturalPicture(w, h, 4), 255.0);
    const auto before = rgba;
    // With 4 elements per pixel, the fourth must be untouched while the first three blur, which
    // the final EXPECT_NE confirms.
    CImageFilters::GaussBlur8(rgba.data(), w, h, 5.0, 4);
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        ASSERT_EQ(before[i], rgba[i]);
    EXPECT_NE(before, rgba);
}

TEST(ImageFilters, GaussianSkipsTinySizesAndTinyPictures)
{
    struct Case {
        int width, height;
        double size;
    } cases[] = {{20, 20, 0.6}, {2, 20, 5.0}, {20, 2, 5.0}, {20, 20, -1.0}};
    // Each case must leave the picture unchanged: size 0.6, a width or height of 2, and a negative
    // size.
    for (const Case& c : cases) {
        auto plane = ScaledPicture<std::uint8_t>(NaturalPicture(c.width, c.height, 1), 255.0);
        const auto before = plane;
        CImageFilters::GaussBlurPlane(plane.data(), c.width, c.height, c.size);
        EXPECT_EQ(before, plane) << c.width << "x" << c.height << " size " << c.size;
    }
}

TEST(ImageFilters, StackBlurMatchesItsWeightedSum)
{
    const int w = 37, h = 23;
    const auto plane = ScaledPicture<std::uint8_t>(NaturalPicture(w, h, 1, 5), 255.0);
    for (const StackScale& scale : kPublishedScales) {
        auto blurred = plane;
        CImageFilters::StackBlur(blurred.data(), w, h, scale.radius, scale.radius);
        // Exact equality requires the same triangle weights, border repetition, per-pass
        // truncation and listed scale for each radius. This includes 89 and 90, where the shift
        // changes from 21 to 22.
        EXPECT_EQ(DirectStackBlur(plane, w, h, scale), blurred) << scale.radius;
    }
}

TEST(ImageFilters, StackBlurCapsTheRadiusAndSkipsZero)
{
    const int w = 300, h = 9;
    const auto plane = ScaledPicture<std::uint8_t>(NaturalPicture(w, h, 1), 255.0);
    auto capped = plane, huge = plane;
    // Radius 300 must give the same bytes as 254 on this 300-wide picture.
    CImageFilters::StackBlur(capped.data(), w, h, 254, 0);
    CImageFilters::StackBlur(huge.data(), w, h, 300, 0);
    EXPECT_EQ(capped, huge);
    // Radius 0 down the columns: every column as the row pass left it.
    auto rowsOnly = plane;
    // rowsOnly and reference come from identical calls, so this checks that the blur with column
    // radius 0 is repeatable.
    CImageFilters::StackBlur(rowsOnly.data(), w, h, 3, 0);
    auto reference = plane;
    CImageFilters::StackBlur(reference.data(), w, h, 3, 0);
    EXPECT_EQ(reference, rowsOnly);
    auto untouched = plane;
    // Radius 0 in both directions must leave every byte as it was.
    CImageFilters::StackBlur(untouched.data(), w, h, 0, 0);
    EXPECT_EQ(plane, untouched);
}

TEST(ImageFilters, UnsharpMaskAddsTheThresholdedDifference)
{
    const int w = 40, h = 30;
    const auto picture = ScaledPicture<std::uint8_t>(NaturalPicture(w, h, 3), 255.0);
    auto blurred = picture;
    CImageFilters::GaussBlur8(blurred.data(), w, h, 4.0, 3);
    auto sharpened = picture;
    CImageFilters::UnsharpMask8(sharpened.data(), w, h, 4.0, 1.5, 20, 3);
    int untouched = 0;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const int d = int(picture[i]) - int(blurred[i]);
        // A change is applied only when |2d| reaches the threshold 20. Example: picture 100 and
        // blurred 95 give d = 5 and |2d| = 10, so the pixel is untouched. Blurred 88 gives d = 12
        // and 24 ≥ 20, so the result is 100 + 18 = 118. The int conversion truncates, so d = −13
        // gives 80.5 → 80.
        if (std::abs(2 * d) < 20) {
            ASSERT_EQ(picture[i], sharpened[i]) << i;
            ++untouched;
        } else {
            ASSERT_EQ(std::clamp(int(picture[i] + 1.5 * d), 0, 255), sharpened[i]) << i;
        }
    }
    // Both counts are checked so that the picture exercises both branches.
    EXPECT_GT(untouched, 0);
    EXPECT_LT(untouched, int(picture.size()));
}

TEST(ImageFilters, UnsharpMask16SaturatesAtWhite)
{
    const int w = 9, h = 9;
    auto rgb = Constant<std::uint16_t>(w, h, 3, 60000);
    for (int c = 0; c < 3; ++c)
        rgb[(4 * w + 4) * 3 + c] = 65535;  // a bright dot
    // With amount 5 and no threshold, the dot is pushed past white and clamps at 65535. Its
    // neighbour is pulled below the 60000 field.
    CImageFilters::UnsharpMask16(rgb.data(), w, h, 2.0, 5.0, 0, 3);
    EXPECT_EQ(65535, rgb[(4 * w + 4) * 3]);
    EXPECT_LT(rgb[(4 * w + 3) * 3], 60000);  // the halo beside it
}

TEST(ImageFilters, UnsharpMaskFloatKeepsValuesUnrounded)
{
    const int w = 16, h = 12;
    const auto picture = NaturalPicture(w, h, 3);
    std::vector<float> rgb(picture.begin(), picture.end());
    for (float& v : rgb)
        v *= 100.0f;
    auto blurred = rgb;
    CImageFilters::GaussBlurFloat(blurred.data(), w, h, 3.0, 3);
    auto sharpened = rgb;
    CImageFilters::UnsharpMaskFloat(sharpened.data(), w, h, 3.0, 0.5, 2.0, 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        const float d = rgb[i] - blurred[i];
        // The float threshold is compared against trunc(2d). With threshold 2, any |d| below 1
        // leaves the value untouched; otherwise it becomes v + 0.5d, unrounded.
        const float expected = 2.0 > std::fabs(std::trunc(2.0f * d)) ? rgb[i] : float(rgb[i] + 0.5 * d);
        ASSERT_EQ(expected, sharpened[i]) << i;
    }
}

TEST(ImageFilters, HueWeightedSharpeningFollowsHueAndSaturation)
{
    // A dark dot in a pure red and in a pure green field: the blurred pixels stay pure, so the
    // weight is table[hue] / 255 * 360.5 / 360 everywhere.
    struct Case {
        int channel;
        double tableWeight;
    } cases[] = {{0, 255.0}, {1, 128.0}};
    const int w = 15, h = 15;
    for (const Case& c : cases) {
        std::vector<std::uint8_t> rgb(std::size_t(w) * h * 3, 0);
        for (std::size_t i = c.channel; i < rgb.size(); i += 3)
            rgb[i] = 250;
        rgb[(7 * w + 7) * 3 + c.channel] = 150;
        auto blurred = rgb;
        CImageFilters::GaussBlur8(blurred.data(), w, h, 3.0, 3);
        auto sharpened = rgb;
        CImageFilters::HueWeightedSharpen8(sharpened.data(), w, h, 3.0, 1.9, 0, 3);
        // Red uses table weight 255, so weight ≈ 1.0014; green uses 128, giving ≈ 0.5027. The
        // other two channels stay 0 everywhere, so their d is 0.
        const float weight = float(c.tableWeight) / 255.0f * 360.5f / 360.0f;
        for (std::size_t i = 0; i < rgb.size(); ++i) {
            const int d = int(rgb[i]) - int(blurred[i]);
            // The weighted difference is scaled by the amount 1.9 and added to the original, then
            // truncated and clamped to 0–255.
            const int expected = std::clamp(int(double(weight * float(d)) * 1.9 + rgb[i]), 0, 255);
            ASSERT_EQ(expected, sharpened[i]) << c.channel << " " << i;
        }
        // The dot sits below its surroundings, so sharpening must push it further down than 150.
        EXPECT_LT(sharpened[(7 * w + 7) * 3 + c.channel], 150);
    }
}

TEST(ImageFilters, ResultsDoNotDependOnTheThreadCount)
{
    // Large enough for the kernels to split the work.
    const int w = 311, h = 233;
    // The same picture at three scales, 0–255, 0–65535 and 0–1, plus a separate single-channel
    // plane.
    const auto picture = NaturalPicture(w, h, 3, 9);
    const auto rgb8 = ScaledPicture<std::uint8_t>(picture, 255.0);
    const auto rgb16 = ScaledPicture<std::uint16_t>(picture, 65535.0);
    const auto rgbFloat = ScaledPicture<float>(picture, 1.0);
    const auto plane = ScaledPicture<std::uint8_t>(NaturalPicture(w, h, 1, 9), 255.0);

    ExpectSameForAnyThreadCount<std::uint8_t>(plane, [&](std::uint8_t* p) { CImageFilters::GaussBlurPlane(p, w, h, 9.0); });
    ExpectSameForAnyThreadCount<std::uint8_t>(plane, [&](std::uint8_t* p) { CImageFilters::StackBlur(p, w, h, 10, 6); });
    ExpectSameForAnyThreadCount<std::uint8_t>(rgb8, [&](std::uint8_t* p) { CImageFilters::GaussBlur8(p, w, h, 4.0, 3); });
    ExpectSameForAnyThreadCount<std::uint16_t>(rgb16, [&](std::uint16_t* p) { CImageFilters::GaussBlur16(p, w, h, 4.0, 3); });
    ExpectSameForAnyThreadCount<float>(rgbFloat, [&](float* p) { CImageFilters::GaussBlurFloat(p, w, h, 4.0, 3); });
    ExpectSameForAnyThreadCount<std::uint8_t>(rgb8, [&](std::uint8_t* p) { CImageFilters::UnsharpMask8(p, w, h, 3.0, 0.7, 4, 3); });
    ExpectSameForAnyThreadCount<std::uint16_t>(rgb16, [&](std::uint16_t* p) { CImageFilters::UnsharpMask16(p, w, h, 3.0, 0.7, 4, 3); });
    // With threshold 0.0, no |trunc(2d)| can fall below it, so every value takes the sharpened
    // branch.
    ExpectSameForAnyThreadCount<float>(rgbFloat, [&](float* p) { CImageFilters::UnsharpMaskFloat(p, w, h, 3.0, 0.7, 0.0, 3); });
    ExpectSameForAnyThreadCount<std::uint8_t>(rgb8, [&](std::uint8_t* p) { CImageFilters::HueWeightedSharpen8(p, w, h, 1.7, 1.9, 0, 3); });
    ExpectSameForAnyThreadCount<std::uint16_t>(rgb16, [&](std::uint16_t* p) { CImageFilters::HueWeightedSharpen16(p, w, h, 1.7, 1.9, 0, 3); });
}
