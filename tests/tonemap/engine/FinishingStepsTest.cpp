/*
 * Tests the finishing steps: Orton glow on 8- and 16-bit pixels, which filter indices the engine's
 * ApplyOrton lets glow, wavelet denoising, and clarity and dehaze. StepEngine derives from the
 * engine only to make its protected steps callable. WaveletDenoise returns 0 when it does nothing
 * for a non-positive amount and 1 when it runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "OperatorFixtures.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/finishing/FinishingSteps.h"
#include "tonemap/engine/finishing/WaveletDenoise.h"

using namespace operator_fixtures;

namespace {

// The engine's protected finishing steps, for the tests.
class StepEngine : public CToneMapEngine {
public:
    using CToneMapEngine::ApplyClarity8;
    using CToneMapEngine::ApplyDehaze8;
    using CToneMapEngine::ApplyOrton;
};

// A linear congruential generator with a fixed seed, so every call gives the same bytes. Each byte
// is base plus or minus spread, e.g. 28..228 for base 128 and spread 100.
std::vector<std::uint8_t> Noisy(int width, int height, int base, int spread)
{
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    unsigned state = 12345;
    for (auto& v : rgb) {
        state = state * 1103515245u + 12345u;
        v = std::uint8_t(base + int((state >> 16) % unsigned(2 * spread + 1)) - spread);
    }
    return rgb;
}

// Population variance over all channels together: mean of squares minus square of mean.
double Variance(const std::vector<std::uint8_t>& rgb)
{
    double sum = 0, sq = 0;
    for (auto v : rgb) {
        sum += v;
        sq += double(v) * v;
    }
    const double n = double(rgb.size());
    return sq / n - (sum / n) * (sum / n);
}

}  // namespace

TEST(OrtonGlow, FlatPicturesFollowScreenTimesBlur)
{
    struct Case {
        std::uint8_t in, out;
    };
    // Flat pictures stay flat. 0 and full scale are fixed, and mid grey rises by one eighth on
    // both depths: 128 to 144 and 32768 to 36864.
    for (const Case c : {Case{0, 0}, Case{255, 255}, Case{128, 144}}) {
        std::vector<std::uint8_t> rgb(40 * 30 * 3, c.in);
        ApplyOrtonGlow8(rgb.data(), 40, 30, 2.0f);
        for (auto v : rgb)
            ASSERT_EQ(v, c.out) << int(c.in);
    }
    struct Case16 {
        std::uint16_t in, out;
    };
    for (const Case16 c : {Case16{0, 0}, Case16{65535, 65535}, Case16{32768, 36864}}) {
        std::vector<std::uint16_t> rgb(40 * 30 * 3, c.in);
        ApplyOrtonGlow16(rgb.data(), 40, 30, 2.0f);
        for (auto v : rgb)
            ASSERT_EQ(v, c.out) << c.in;
    }
}

TEST(OrtonGlow, OnlyTheOrtonFiltersGlow)
{
    for (int filter = 0; filter < 26; ++filter) {
        std::vector<std::uint8_t> rgb(20 * 20 * 3, 128);
        StepEngine engine;
        engine.ApplyOrton(rgb.data(), 20, 20, filter);
        // Only indices 4–7, 9–11 and 13 glow; every other index in 0..25 must leave 128 unchanged.
        const bool glows = filter == 4 || filter == 5 || filter == 6 || filter == 7 || filter == 9 || filter == 10 ||
                           filter == 11 || filter == 13;
        EXPECT_EQ(rgb[0], glows ? 144 : 128) << filter;
    }
}

TEST(WaveletDenoise, AmountZeroChangesNothingAndLargeAmountsSmoothNoise)
{
    const auto noisy = Noisy(120, 90, 120, 20);
    auto rgb = noisy;
    // Zero and negative amounts return 0 and leave the bytes as they were. Amount 100 returns 1
    // and must cut the variance below a quarter.
    EXPECT_EQ(WaveletDenoise(rgb.data(), 120, 90, 0.0), 0);
    EXPECT_EQ(WaveletDenoise(rgb.data(), 120, 90, -3.0), 0);
    EXPECT_EQ(rgb, noisy);
    EXPECT_EQ(WaveletDenoise(rgb.data(), 120, 90, 100.0), 1);
    EXPECT_LT(Variance(rgb), Variance(noisy) / 4);
}

TEST(WaveletDenoise, ThresholdZeroIsTheSquareRootRoundTrip)
{
    auto rgb = Noisy(60, 50, 128, 100);
    const auto before = rgb;
    EXPECT_EQ(WaveletDenoise(rgb.data(), 60, 50, 0.5), 1);  // threshold trunc(0.5) = 0
    // Only rounding through the square-root round trip may move a byte, by at most 1.
    for (std::size_t i = 0; i < rgb.size(); ++i)
        ASSERT_LE(std::abs(int(rgb[i]) - int(before[i])), 1) << i;
}

TEST(WaveletDenoise, SmallPicturesStayInsideTheirLines)
{
    // Lines shorter than the coarsest step mirror repeatedly; a flat picture stays flat.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{2, 40}, std::pair{32, 5}, std::pair{33, 33}}) {
        std::vector<std::uint8_t> rgb(std::size_t(w) * h * 3, 77);
        // Even a 1 x 1 picture is processed and reports 1.
        EXPECT_EQ(WaveletDenoise(rgb.data(), w, h, 30.0), 1);
        for (auto v : rgb)
            ASSERT_NEAR(v, 77, 1) << w << "x" << h;
    }
}

TEST(WaveletDenoise, HatTransformMirrorsAtTheBorders)
{
    const float line[5] = {1, 2, 3, 4, 5};
    float out[5];
    // HatTransform(out, in, stride 1, count 5, step 2) computes 2*in[i] + in[i - step] + in[i +
    // step], mirroring positions that fall outside the line.
    HatTransform(out, line, 1, 5, 2);
    // i=0: 2*1 + in[2] + in[2]; i=4: 2*5 + in[2] + in[2*5-2-6 = 2].
    EXPECT_FLOAT_EQ(out[0], 2 + 3 + 3);
    EXPECT_FLOAT_EQ(out[2], 6 + 1 + 5);
    EXPECT_FLOAT_EQ(out[4], 10 + 3 + 3);
    // A step longer than the line mirrors more than once and stays inside it.
    HatTransform(out, line, 1, 3, 4);
    EXPECT_FLOAT_EQ(out[0], 2 + 1 + 1);  // -4 -> 4 -> 0; 4 -> 0
}

TEST(WaveletDenoise, SameResultForOneAndEightThreads)
{
    // The noise is made inside the lambda so both runs start from identical bytes.
    auto [one, eight] = RunOnOneAndEightThreads([] {
        auto rgb = Noisy(211, 157, 100, 30);
        WaveletDenoise(rgb.data(), 211, 157, 25.0);
        return rgb;
    });
    EXPECT_EQ(one, eight);
}

TEST(ClarityAndDehaze, AmountGrowsWithWidthUpToItsLimit)
{
    // The clarity amount grows from 1.2 at width 1000 to its limit of 1.9, reached by width 4500
    // and kept beyond it.
    EXPECT_DOUBLE_EQ(ClarityAmount(1000), 1.2);
    EXPECT_DOUBLE_EQ(ClarityAmount(4500), 1.9);
    EXPECT_DOUBLE_EQ(ClarityAmount(9000), 1.9);
}

TEST(ClarityAndDehaze, RaiseLocalContrastAndLeaveTinyAndFlatPicturesAlone)
{
    StepEngine engine;
    // On 1 x 1 and 2 x 2 flat pictures, clarity and dehaze must not change a byte.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{2, 2}}) {
        std::vector<std::uint8_t> rgb(std::size_t(w) * h * 3, 90);
        engine.ApplyClarity8(rgb.data(), w, h);
        engine.ApplyDehaze8(rgb.data(), w, h);
        for (auto v : rgb)
            ASSERT_EQ(v, 90);
    }
    // A red edge: clarity steepens it.
    std::vector<std::uint8_t> edge(60 * 20 * 3);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) {
            std::uint8_t* p = &edge[(std::size_t(y) * 60 + x) * 3];
            p[0] = x < 30 ? 120 : 200;
            p[1] = p[2] = x < 30 ? 40 : 70;
        }
    auto sharpened = edge;
    engine.ApplyClarity8(sharpened.data(), 60, 20);
    // Red at x = 30, the bright side of the edge, rises, and red at x = 29, the dark side, falls.
    // Dehaze must raise red just past the edge at x = 31.
    EXPECT_GT(sharpened[(10 * 60 + 30) * 3], edge[(10 * 60 + 30) * 3]);
    EXPECT_LT(sharpened[(10 * 60 + 29) * 3], edge[(10 * 60 + 29) * 3]);
    auto dehazed = edge;
    engine.ApplyDehaze8(dehazed.data(), 60, 20);
    EXPECT_GT(dehazed[(10 * 60 + 31) * 3], edge[(10 * 60 + 31) * 3]);
}
