/*
 * Tests the recursive Gaussian built from DericheCoefficients. It checks the sigma chosen for a
 * blur radius, and that the causal and anticausal passes, summed, keep constant lines exact when
 * stored as bytes. It also checks that the summed impulse response has unit area, zero mean, the
 * requested sigma and the Gaussian peak. Lines are interleaved with 1 or 3 channels, and the
 * passes take a pixel count with the channel stride rather than a sample count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tonemap/engine/filters/SketchMath.h"
#include "tonemap/engine/kernels/DericheGaussian.h"

namespace {

// y+ + y- of one line.
std::vector<double> Blur(const std::vector<double>& line, double sigma, int channels)
{
    const DericheCoefficientSet k = DericheCoefficients(sigma);
    // The passes count pixels, so a 3-channel line of 900 samples is 300 pixels.
    const int count = int(line.size()) / channels;
    std::vector<double> causal(line.size()), anticausal(line.size()), sum(line.size());
    DericheCausal(k, line.data(), causal.data(), count, channels);
    DericheAnticausal(k, line.data(), anticausal.data(), count, channels);
    for (std::size_t i = 0; i < line.size(); ++i)
        sum[i] = causal[i] + anticausal[i];
    return sum;
}

}  // namespace

TEST(DericheGaussian, SigmaRuleReachesOne255thJustPastTheRadius)
{
    // The rule sets exp(-d²/2σ²) to 1/255 at d = |radius| + 1, so -5 behaves like 5. For example,
    // radius 5 gives d = 6 and σ = 6 / sqrt(2 ln 255) ≈ 1.80.
    for (double radius : {1.0, 5.0, -5.0, 85.0}) {
        const double sigma = GaussianSigmaForRadius(radius);
        const double d = std::fabs(radius) + 1.0;
        EXPECT_NEAR(std::exp(-d * d / (2.0 * sigma * sigma)), 1.0 / 255.0, 1e-12) << radius;
    }
}

// Byte stores truncate; the filter's gain is a hair above 1, so a constant stays exact.
TEST(DericheGaussian, ConstantLinesStayConstantAtEveryLengthAndChannelCount)
{
    // Lengths 1 and 2 are included so the passes' start-up on very short lines is checked too.
    for (double radius : {1.0, 5.0, 85.0, 340.0})
        for (int length : {1, 2, 3, 4, 5, 9, 300})
            for (int channels : {1, 3}) {
                std::vector<double> line(std::size_t(length) * channels);
                for (std::size_t i = 0; i < line.size(); ++i)
                    line[i] = channels == 3 ? double(40 + 100 * int(i % 3)) : 255.0;
                const DericheCoefficientSet k = DericheCoefficients(GaussianSigmaForRadius(radius));
                std::vector<double> causal(line.size()), anticausal(line.size());
                DericheCausal(k, line.data(), causal.data(), length, channels);
                DericheAnticausal(k, line.data(), anticausal.data(), length, channels);
                std::vector<std::uint8_t> out(line.size());
                // Sums the two passes and stores them as truncated bytes, so the output matches
                // the input only if the gain never falls below 1.
                AddClampRow(causal.data(), anticausal.data(), out.data(), 1, int(line.size()));
                for (std::size_t i = 0; i < line.size(); ++i)
                    ASSERT_EQ(out[i], std::uint8_t(line[i])) << radius << " " << length << " " << channels;
            }
}

// The impulse response is a unit-area Gaussian of the requested sigma, centred on the impulse,
// and each channel is filtered on its own.
TEST(DericheGaussian, ImpulseResponseIsTheGaussianOfSigma)
{
    for (double sigma : {2.0, 8.0, 30.0}) {
        // 801 pixels with the impulse at 400 leave more than 13 sigma on each side even at σ 30,
        // so tails cut off by the ends barely affect the area.
        const int length = 801, centre = 400;
        std::vector<double> line(std::size_t(length) * 3, 0.0);
        // The impulse sits in the middle channel only, so any non-zero value in channels 0 or 2
        // would show mixing.
        line[std::size_t(centre) * 3 + 1] = 1.0;
        const std::vector<double> y = Blur(line, sigma, 3);
        double area = 0.0, mean = 0.0, spread = 0.0, others = 0.0;
        for (int i = 0; i < length; ++i) {
            const double v = y[std::size_t(i) * 3 + 1];
            area += v;
            mean += v * (i - centre);
            spread += v * (i - centre) * (i - centre);
            others += std::fabs(y[std::size_t(i) * 3]) + std::fabs(y[std::size_t(i) * 3 + 2]);
        }
        EXPECT_NEAR(area, 1.0, 1e-3) << sigma;
        EXPECT_NEAR(mean, 0.0, 1e-9) << sigma;
        EXPECT_NEAR(std::sqrt(spread / area), sigma, 0.02 * sigma) << sigma;
        // Exactly zero: the interleaved passes must read and write only their own channel.
        EXPECT_EQ(others, 0.0) << sigma;
        const double peak = y[std::size_t(centre) * 3 + 1];
        // A unit-area Gaussian peaks at 1/(σ√2π), e.g. about 0.0499 for σ = 8.
        EXPECT_NEAR(peak, 1.0 / (sigma * std::sqrt(2.0 * M_PI)), 0.02 / sigma) << sigma;
    }
}
