/*
 * Tests the gradient-attenuation kernels on FloatPlane: 1-2-1 blur with reflected borders, 2 x 2
 * halving, a pyramid, gradient magnitude at a level spacing, nearest upsampling, the attenuation
 * map built from coarse to fine, and percentile search. The fused BlurAndHalvePlane and
 * BuildAttenuationMap are compared bit for bit with the separate steps they combine.
 */
#include "tonemap/engine/kernels/GradientAttenuation.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Copies the values row by row into a new plane; the vector is meant to hold width * height
// entries.
FloatPlane MakePlane(int width, int height, const std::vector<float>& values)
{
    FloatPlane plane;
    plane.Allocate(width, height);
    std::copy(values.begin(), values.end(), plane.data.get());
    return plane;
}

// Takes a plain function pointer, so only lambdas without captures can be passed.
FloatPlane FilledPlane(int width, int height, float (*value)(int x, int y))
{
    FloatPlane plane;
    plane.Allocate(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            plane.Row(y)[x] = value(x, y);
    return plane;
}

std::vector<float> Values(const FloatPlane& plane)
{
    return std::vector<float>(plane.data.get(), plane.data.get() + plane.Count());
}

TEST(GradientAttenuationTest, BlurSpreadsAnImpulseAndReflectsAtTheBorder)
{
    std::vector<float> values(49, 0.0f);
    // An interior impulse of 16 spreads as [1 2 1] x [1 2 1] / 16: 4 at the centre, 2 beside it, 1
    // on the diagonals.
    values[4 * 7 + 4] = 16.0f;  // inside a 7 x 7 plane
    values[0] = 16.0f;          // corner
    const FloatPlane in = MakePlane(7, 7, values);
    FloatPlane out;
    BlurPlane121(in, out);
    // Interior: [1 2 1] x [1 2 1] / 16.
    EXPECT_FLOAT_EQ(out.Row(4)[4], 4.0f);
    EXPECT_FLOAT_EQ(out.Row(3)[4], 2.0f);
    EXPECT_FLOAT_EQ(out.Row(3)[3], 1.0f);
    // Corner: (3 c + next) / 4 both ways.
    EXPECT_FLOAT_EQ(out.Row(0)[0], 16.0f * 9.0f / 16.0f);
    EXPECT_FLOAT_EQ(out.Row(0)[1], 16.0f * 3.0f / 16.0f);

    FloatPlane same = MakePlane(7, 7, values);
    // Blurring in place must give the same values as blurring into another plane.
    BlurPlane121(same, same);
    EXPECT_EQ(Values(same), Values(out));

    // A single row must stay flat, reflecting at the top and bottom alike.
    const FloatPlane flat = FilledPlane(7, 1, [](int, int) { return 0.3f; });
    BlurPlane121(flat, out);
    for (const float v : Values(out))
        EXPECT_FLOAT_EQ(v, 0.3f);
}

TEST(GradientAttenuationTest, HalveAveragesBlocksAndPyramidHalvesSizes)
{
    const FloatPlane in = MakePlane(5, 3, {1, 3, 5, 7, 100,
                                           1, 3, 5, 7, 100,
                                           50, 50, 50, 50, 50});
    FloatPlane half;
    // 5 x 3 halves to 2 x 1, dropping the odd last column and row. The blocks {1,3,1,3} and
    // {5,7,5,7} average to 2 and 6, and the 100s and 50s are ignored.
    HalvePlane(in, half);
    ASSERT_EQ(half.width, 2);
    ASSERT_EQ(half.height, 1);
    EXPECT_EQ(Values(half), (std::vector<float>{2.0f, 6.0f}));

    std::vector<FloatPlane> levels;
    // Three levels of 100 x 80, 50 x 40 and 25 x 20; level 0 is the unchanged ramp.
    BuildPlanePyramid(FilledPlane(100, 80, [](int x, int) { return float(x); }), levels, 3);
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[1].width, 50);
    EXPECT_EQ(levels[2].width, 25);
    EXPECT_EQ(levels[2].height, 20);
    EXPECT_FLOAT_EQ(levels[0].Row(5)[7], 7.0f);
}

TEST(GradientAttenuationTest, GradientOfARampUsesTheLevelSpacing)
{
    const FloatPlane ramp = FilledPlane(6, 4, [](int x, int) { return 3.0f * float(x); });
    FloatPlane gradient;
    // Central differences on a ramp of slope 3 give 3, and the edge column uses the centre for its
    // missing neighbour, (3 - 0) / 2 = 1.5. The mean over a row is (4·3 + 2·1.5) / 6 = 2.5, and
    // level 1 halves the values.
    const float mean0 = GradientMagnitude(ramp, gradient, 0);
    EXPECT_FLOAT_EQ(gradient.Row(1)[2], 3.0f);  // (h[x + 1] - h[x - 1]) / 2
    EXPECT_FLOAT_EQ(gradient.Row(1)[0], 1.5f);  // the missing left neighbour is the centre
    EXPECT_FLOAT_EQ(mean0, (4 * 3.0f + 2 * 1.5f) / 6.0f);
    GradientMagnitude(ramp, gradient, 1);
    EXPECT_FLOAT_EQ(gradient.Row(1)[2], 1.5f);
}

TEST(GradientAttenuationTest, UpsampleRepeatsCellsAndClampsOddSizes)
{
    const FloatPlane in = MakePlane(2, 1, {1, 2});
    FloatPlane out;
    out.Allocate(5, 3);
    // Each source cell covers 2 output columns, and columns past the source width reuse its last
    // cell.
    UpsamplePlaneNearest(in, out);
    EXPECT_EQ(Values(out), (std::vector<float>{1, 1, 2, 2, 2, 1, 1, 2, 2, 2, 1, 1, 2, 2, 2}));
}

TEST(GradientAttenuationTest, AttenuationShrinksLargeGradientsAndKeepsFlatOnes)
{
    FloatPlane map;
    // With no levels the map is all ones at the requested size.
    BuildAttenuationMap(map, 4, 3, {}, {}, 0.1f, 0.8f);
    ASSERT_EQ(map.Count(), 12u);
    for (const float v : Values(map))
        EXPECT_EQ(v, 1.0f);

    // One level: gradient 0 (flat), the average, and ten times the average.
    std::vector<FloatPlane> gradients;
    gradients.push_back(MakePlane(3, 1, {0.0f, 1.0f, 10.0f}));
    // Alpha = 1.0 * average 1 = 1. Gradients 0 and 1 give factor 1, and gradient 10 gives (1/10) *
    // 10^0.8 = 10^-0.2 ≈ 0.631.
    BuildAttenuationMap(map, 3, 1, gradients, {1.0f}, 1.0f, 0.8f);
    EXPECT_FLOAT_EQ(map.Row(0)[0], 1.0f);
    EXPECT_FLOAT_EQ(map.Row(0)[1], 1.0f);
    EXPECT_NEAR(map.Row(0)[2], std::pow(10.0f, -0.2f), 1e-6);

    // Two uniform levels multiply.
    gradients.clear();
    gradients.push_back(FilledPlane(8, 6, [](int, int) { return 4.0f; }));
    gradients.push_back(FilledPlane(4, 3, [](int, int) { return 2.0f; }));
    // With beta 0.5 the levels multiply: 4^-0.5 * 2^-0.5 = 0.5 * 0.707 ≈ 0.354.
    BuildAttenuationMap(map, 8, 6, gradients, {1.0f, 1.0f}, 1.0f, 0.5f);
    ASSERT_EQ(map.width, 8);
    for (const float v : Values(map))
        EXPECT_NEAR(v, std::pow(4.0f, -0.5f) * std::pow(2.0f, -0.5f), 1e-6);
}

TEST(GradientAttenuationTest, PercentilesSkipZerosAndReportEmptyPlanes)
{
    const FloatPlane plane = MakePlane(7, 1, {0, 5, 1, 3, 0, 2, 4});
    float low = -1.0f;
    float high = -1.0f;
    // The non-zero values sorted are 1..5. Position trunc(5 * 0.2) = 1 gives 2, and trunc(5 *
    // 0.995) = 4 gives 5.
    ASSERT_TRUE(FindPercentiles(plane, 0.2f, low, 0.995f, high));
    EXPECT_EQ(low, 2.0f);
    EXPECT_EQ(high, 5.0f);

    const FloatPlane zeros = MakePlane(3, 1, {0, 0, 0});
    low = high = -1.0f;
    // With no non-zero values the search returns false and leaves the outputs untouched.
    EXPECT_FALSE(FindPercentiles(zeros, 0.001f, low, 0.995f, high));
    EXPECT_EQ(low, -1.0f);
}


// Against the definition: sort the non-zero values, read positions trunc(count x fraction).
// Negative values, repeats, zeros, NaN and values that share their upper bits all occur.
TEST(GradientAttenuationTest, PercentilesMatchASortedCopy)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-3.0f, 3.0f);
    FloatPlane plane;
    plane.Allocate(97, 61);
    for (int y = 0; y < plane.height; ++y) {
        for (int x = 0; x < plane.width; ++x) {
            float& v = plane.Row(y)[x];
            // (x*7 + y) % 9 mixes the categories across the plane. -0.0 equals 0, so it is skipped
            // like zero.
            switch ((x * 7 + y) % 9) {
            case 0: v = 0.0f; break;
            case 1: v = std::nanf(""); break;
            case 2: v = 1.0f + float(x % 5) * 1e-7f; break;  // neighbours in the lowest bits
            case 3: v = -0.0f; break;
            default: v = std::exp(spread(random)) * (x % 3 == 0 ? -1.0f : 1.0f);
            }
        }
    }
    std::vector<float> sorted;
    for (const float v : Values(plane))
        if (v != 0.0f && !std::isnan(v))
            sorted.push_back(v);
    std::sort(sorted.begin(), sorted.end());
    for (const float fraction : {0.0f, 0.001f, 0.25f, 0.5f, 0.995f, 1.0f}) {
        float low = 0.0f;
        float high = 0.0f;
        ASSERT_TRUE(FindPercentiles(plane, fraction, low, 1.0f - fraction, high));
        const auto at = [&](float f) {
            // The index is clamped so fraction 1.0 reads the largest value instead of one past the
            // end.
            return sorted[std::min(sorted.size() - 1, std::size_t(double(sorted.size()) * double(f)))];
        };
        EXPECT_EQ(low, at(fraction)) << fraction;
        EXPECT_EQ(high, at(1.0f - fraction)) << fraction;
    }
}


// A fixed seed gives the same plane on every run.
FloatPlane RandomPlane(int width, int height, unsigned seed, float low, float high)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(low, high);
    FloatPlane plane;
    plane.Allocate(width, height);
    for (std::size_t i = 0; i < plane.Count(); ++i)
        plane.data[i] = value(random);
    return plane;
}

// The fused forms compute the very values of the steps they replace, borders and odd sizes included.
TEST(GradientAttenuationTest, BlurAndHalveEqualsBlurThenHalve)
{
    // One-wide, one-tall and 2 x 2 planes check the borders and odd sizes against exact equality.
    for (const auto& [w, h] : {std::pair{7, 5}, std::pair{8, 6}, std::pair{1, 3}, std::pair{3, 1}, std::pair{2, 2}}) {
        const FloatPlane in = RandomPlane(w, h, unsigned(w * 10 + h), -2.0f, 2.0f);
        FloatPlane blurred, expected, fused;
        BlurPlane121(in, blurred);
        HalvePlane(blurred, expected);
        BlurAndHalvePlane(in, fused);
        ASSERT_EQ(fused.width, expected.width);
        ASSERT_EQ(fused.height, expected.height);
        EXPECT_EQ(Values(fused), Values(expected)) << w << "x" << h;
    }
}

TEST(GradientAttenuationTest, AttenuationMapEqualsUpsampleBlurAndMultiply)
{
    std::vector<FloatPlane> gradients;
    gradients.push_back(RandomPlane(9, 7, 1, 0.0f, 3.0f));
    gradients.push_back(RandomPlane(4, 3, 2, 0.0f, 3.0f));
    gradients.push_back(RandomPlane(2, 1, 3, 0.0f, 3.0f));
    const std::vector<float> averages = {0.7f, 1.1f, 1.5f};
    // The factor equals (g/alpha)^-0.2, and gradients at or below 0.0001 give 1, matching the flat
    // case above.
    auto factor = [](float g, float alpha) { return g <= 0.0001f ? 1.0f : (alpha / g) * std::pow(g / alpha, 0.8f); };
    FloatPlane expected;
    // From coarse to fine: the coarsest level holds its factor alone. Each finer level upsamples
    // the one below, blurs it and multiplies by its own factor.
    for (int k = 2; k >= 0; --k) {
        const FloatPlane& g = gradients[std::size_t(k)];
        FloatPlane level;
        level.Allocate(g.width, g.height);
        if (k < 2) {
            UpsamplePlaneNearest(expected, level);
            BlurPlane121(level, level);
        }
        for (std::size_t i = 0; i < level.Count(); ++i) {
            const float f = factor(g.data[i], 0.1f * averages[std::size_t(k)]);
            level.data[i] = k == 2 ? f : level.data[i] * f;
        }
        expected = std::move(level);
    }
    FloatPlane map;
    BuildAttenuationMap(map, 9, 7, gradients, averages, 0.1f, 0.8f);
    ASSERT_EQ(map.width, 9);
    ASSERT_EQ(map.height, 7);
    // Exact equality, so the fused map must repeat the same float operations in the same order.
    EXPECT_EQ(Values(map), Values(expected));
}

}  // namespace
