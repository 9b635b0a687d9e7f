/*
 * Exercises the tone-mapping library step by step. tmCreate builds a TmState, tmCvColors turns
 * float RGB into brightness values and optional chroma bytes, tmAddHisto adds weighted brightness
 * into bins, tmComputeMapping or tmFixedMapping fills brightnessMap, and tmMapPixels writes the
 * display bytes. tmToneMapScan runs the chain on a whole scan, reading it either from an array or
 * in pieces through a TmScanReader. Tests pin the histogram threshold, the fallbacks for flat,
 * small and black scans, gamut clipping, exact chroma bytes, error codes with their stderr lines,
 * and independence from the worker thread count.
 */
#include "tonemap/engine/kernels/TmLibrary.h"

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Parallel.h"

namespace {

// count grey pixels of the given radiance.
std::vector<float> GreyScan(int count, float radiance)
{
    // Three equal floats per pixel, so every pixel is grey with the given value in each channel.
    return std::vector<float>(3 * std::size_t(count), radiance);
}

// A scan spanning six decades of radiance, with some colour, as a real photograph would.
std::vector<float> RampScan(int count)
{
    std::vector<float> scan(3 * std::size_t(count));
    for (int i = 0; i < count; ++i) {
        // Brightness steps geometrically from 10^-4 at i = 0 to 10^2 at i = count - 1. A count of
        // 1 would divide by zero here.
        const float y = std::pow(10.0f, -4.0f + 6.0f * float(i) / float(count - 1));
        // Every third pixel gets extra red and every fifth much less blue, so the ramp is not grey
        // throughout.
        scan[3 * i] = y * (i % 3 == 0 ? 1.5f : 1.0f);
        scan[3 * i + 1] = y;
        scan[3 * i + 2] = y * (i % 5 == 0 ? 0.3f : 0.8f);
    }
    return scan;
}

std::unique_ptr<TmState> StateWithHistogram(const std::vector<float>& scan, std::vector<std::int16_t>& brightness)
{
    // Runs tmCreate, tmCvColors (without chroma) and tmAddHisto with weight 1, checking each step
    // returns 0. The returned state is ready for tmComputeMapping, and brightness holds one value
    // per pixel.
    const int count = int(scan.size() / 3);
    auto state = tmCreate(2.2);
    brightness.assign(std::size_t(count), 0);
    EXPECT_EQ(tmCvColors(state.get(), brightness.data(), nullptr, scan.data(), count), 0);
    EXPECT_EQ(tmAddHisto(state.get(), brightness.data(), count, 1), 0);
    return state;
}

TEST(TmLibraryTest, CreateReplacesLowGammaAndDerivesChromaDivisors)
{
    auto state = tmCreate(0.5);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->displayGamma, 2.2);
    // Expected divisors are 256 x w^(1/2.2) from the first two channel weights, computed from the
    // float constants widened to double so the match is exact. 2.2 applies because tmCreate
    // replaced the requested 0.5.
    EXPECT_EQ(state->chromaDivisors[0], int(256.0 * std::pow(double(0.26507413f), 1.0 / 2.2)));
    EXPECT_EQ(state->chromaDivisors[1], int(256.0 * std::pow(double(0.67011464f), 1.0 / 2.2)));
    EXPECT_EQ(std::string(state->lastFunction), "NoErr");
    // A fresh state has an empty histogram, marked by histLow lying above histHigh.
    EXPECT_GT(state->histLow, state->histHigh);
}

TEST(TmLibraryTest, BlackPixelHasNoBrightnessAndMapsToBlack)
{
    std::vector<float> scan = GreyScan(1000, 0.5f);
    scan[0] = scan[1] = scan[2] = 0.0f;
    std::vector<std::uint8_t> out(scan.size());
    // The black pixel must map to 0,0,0 even though all other pixels are grey 0.5.
    ASSERT_EQ(tmToneMapScan(scan.data(), 1000, out.data()), 0);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0);

    std::int16_t brightness = 0;
    auto state = tmCreate(2.2);
    // Only one pixel is converted here, the black one, so its brightness is the library's
    // no-brightness marker and not a real value.
    ASSERT_EQ(tmCvColors(state.get(), &brightness, nullptr, scan.data(), 1), 0);
    EXPECT_EQ(brightness, kTmNoBrightness);
}

TEST(TmLibraryTest, ClipToGamutLiftsZeroChannelsOfPureRed)
{
    // Lower and upper bounds are equal across channels. Red starts with green and blue at zero,
    // which is below the lower bound.
    const float lower[3] = {5.6267599e-08f, 5.6267599e-08f, 5.6267599e-08f};
    const float upper[3] = {1.0f, 1.0f, 1.0f};
    float red[3] = {179.0f * 0.2f, 0.0f, 0.0f};
    const double y = 0.26507413 * red[0];
    // A return of 1 means ClipToGamut changed the colour. The lifted green and blue must stay
    // under red, so the pixel remains reddish.
    ASSERT_EQ(ClipToGamut(red, y, lower, upper), 1);
    EXPECT_GT(red[1], lower[1]);
    EXPECT_GT(red[2], lower[2]);
    EXPECT_GT(red[0], red[1]);

    float grey[3] = {0.5f, 0.5f, 0.5f};
    // Grey 0.5 lies inside the bounds, so the call returns 0 and leaves the values as they were.
    EXPECT_EQ(ClipToGamut(grey, 0.5, lower, upper), 0);
    EXPECT_EQ(grey[0], 0.5f);

    float tooDark[3] = {1e-9f, 1e-9f, 1e-9f};
    // A colour below the lower bound in every channel is raised to the bound exactly.
    EXPECT_EQ(ClipToGamut(tooDark, 1e-9, lower, upper), 1);
    EXPECT_EQ(tooDark[0], lower[0]);
}

// The histogram map needs 700 counted pixels (a threshold of 4 at 0.5 %).
TEST(TmLibraryTest, HistogramMapNeedsSevenHundredPixels)
{
    // 699 is one pixel below the threshold and 700 is at it, so both sides of the boundary are
    // checked.
    for (const int count : {699, 700}) {
        std::vector<std::int16_t> brightness;
        auto state = StateWithHistogram(RampScan(count), brightness);
        // stderr is captured because a failed mapping prints its message there, and the exact text
        // is part of the checked behaviour.
        testing::internal::CaptureStderr();
        const int error = tmComputeMapping(state.get(), 2.2, 0.0, 0.0);
        const std::string printed = testing::internal::GetCapturedStderr();
        if (count == 699) {
            EXPECT_EQ(error, kTmCannotCompute);
            EXPECT_EQ(printed, "tmComputeMapping: cannot compute tone mapping!\n");
            EXPECT_TRUE(state->brightnessMap.empty());
            EXPECT_EQ(state->lastError, kTmCannotCompute);
        } else {
            EXPECT_EQ(error, 0);
            EXPECT_EQ(printed, "");
            // On success the map has one entry per brightness value from histLow to histHigh
            // inclusive.
            EXPECT_EQ(state->brightnessMap.size(), std::size_t(state->histHigh - state->histLow + 1));
        }
    }
}

// A flat picture takes the linear map, which puts the scene's average at the display's
// average (about 116 of 255); a picture too small for a histogram map falls back to the same
// map, so a thumbnail looks like the full picture.
TEST(TmLibraryTest, FlatAndSmallPicturesGetTheLinearMap)
{
    for (const int count : {5000, 700, 40, 1}) {
        for (const float radiance : {0.001f, 1.0f, 300.0f}) {
            // Each grey level, from 0.001 to 300, must land within 4 of 116 at every size, so the
            // fallback map does not depend on the absolute level.
            const std::vector<float> scan = GreyScan(count, radiance);
            // Prefilling with 7, far from 116, makes any byte left unwritten fail the range check.
            std::vector<std::uint8_t> out(scan.size(), 7);
            testing::internal::CaptureStderr();
            EXPECT_EQ(tmToneMapScan(scan.data(), count, out.data()), 0);
            // Captured text is thrown away. This test checks only the bytes, not whether a
            // fallback message was printed.
            testing::internal::GetCapturedStderr();
            for (const std::uint8_t v : out)
                ASSERT_NEAR(v, 116, 4) << count << " pixels of " << radiance;
        }
    }
}

TEST(TmLibraryTest, PictureWithoutCountablePixelIsBlack)
{
    // With every channel zero no pixel has a counted brightness. The call still returns 0, and
    // every byte, prefilled with 99, must become 0.
    const std::vector<float> scan = GreyScan(2000, 0.0f);
    std::vector<std::uint8_t> out(scan.size(), 99);
    EXPECT_EQ(tmToneMapScan(scan.data(), 2000, out.data()), 0);
    for (const std::uint8_t v : out)
        ASSERT_EQ(v, 0);
}

TEST(TmLibraryTest, HistogramMapIsMonotoneAndSpansTheDisplay)
{
    const int count = 20000;
    std::vector<float> scan = RampScan(count);
    // Copying green into red and blue turns the ramp grey, so the red byte alone must be
    // non-decreasing along the scan.
    for (std::size_t i = 0; i < scan.size(); i += 3)
        scan[i] = scan[i + 2] = scan[i + 1];
    std::vector<std::uint8_t> out(scan.size());
    ASSERT_EQ(tmToneMapScan(scan.data(), count, out.data()), 0);
    for (int i = 1; i < count; ++i)
        ASSERT_GE(out[3 * i], out[3 * (i - 1)]) << i;
    // The ends of the ramp must reach the ends of the display: at most 2 for the darkest pixel and
    // at least 250 for the brightest.
    EXPECT_LE(out[0], 2);
    EXPECT_GE(out[3 * (count - 1)], 250);
}

TEST(TmLibraryTest, NonFiniteInputStaysDefined)
{
    std::vector<float> scan = RampScan(1000);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Pixel 0 is all NaN, pixel 1 is all infinity and pixel 2 has a negative infinite red. The
    // call must still return 0.
    scan[0] = scan[1] = scan[2] = nan;
    scan[3] = scan[4] = scan[5] = inf;
    scan[6] = -inf;
    std::vector<std::uint8_t> out(scan.size());
    ASSERT_EQ(tmToneMapScan(scan.data(), 1000, out.data()), 0);
    // The NaN pixel becomes black and the infinite pixel gets full green.
    EXPECT_EQ(out[0] + out[1] + out[2], 0);
    EXPECT_EQ(out[4], 255);
}

TEST(TmLibraryTest, AddHistoWidensTheRangeAndKeepsCounts)
{
    auto state = tmCreate(2.2);
    // -3000 lies outside the counted range and is not added, so the first call leaves the range at
    // 0..100.
    const std::vector<std::int16_t> first = {0, 0, 100, -3000};
    ASSERT_EQ(tmAddHisto(state.get(), first.data(), int(first.size()), 1), 0);
    EXPECT_EQ(state->histLow, 0);
    EXPECT_EQ(state->histHigh, 100);
    const std::vector<std::int16_t> second = {-800, 900, 0};
    // The last argument weights each value. Zero appears twice with weight 1 and once with weight
    // 2, giving 4, while -800 and 900 appear once with weight 2.
    ASSERT_EQ(tmAddHisto(state.get(), second.data(), int(second.size()), 2), 0);
    EXPECT_EQ(state->histLow, -800);
    EXPECT_EQ(state->histHigh, 900);
    // Values reach bins through TmBin, so the bin vector runs from TmBin(-800) to TmBin(900), and
    // the lambda indexes relative to the lowest bin.
    ASSERT_EQ(state->histBins.size(), std::size_t(TmBin(900) - TmBin(-800) + 1));
    auto bin = [&](int b) { return state->histBins[std::size_t(TmBin(b) - TmBin(-800))]; };
    EXPECT_EQ(bin(0), 4);
    EXPECT_EQ(bin(100), 1);
    EXPECT_EQ(bin(-800), 2);
    EXPECT_EQ(bin(900), 2);

    // -2049 and -3000 both fall below -2048, the lowest value counted in the fixed-mapping test.
    // The histogram stays empty, and low stays above high.
    const std::vector<std::int16_t> uncounted = {-2049, -3000};
    auto empty = tmCreate(2.2);
    EXPECT_EQ(tmAddHisto(empty.get(), uncounted.data(), 2, 1), 0);
    EXPECT_TRUE(empty->histBins.empty());
    EXPECT_GT(empty->histLow, empty->histHigh);
}

TEST(TmLibraryTest, FixedMappingSaturatesInsteadOfWrapping)
{
    auto state = tmCreate(2.2);
    // -2048 and 12000 stretch the range widely. The fixed map's ends must clamp to 0 and 65535
    // instead of wrapping in 16 bits.
    const std::vector<std::int16_t> brightness = {-2048, 12000};
    ASSERT_EQ(tmAddHisto(state.get(), brightness.data(), 2, 1), 0);
    ASSERT_EQ(tmFixedMapping(state.get(), 1.0, 2.2), 0);
    EXPECT_EQ(state->brightnessMap.front(), 0);
    EXPECT_EQ(state->brightnessMap.back(), 65535);
}

// One error case: a label for failure output, a call made on a fresh state, the expected return
// code, and the exact stderr line.
struct ErrorCase {
    const char* name;
    int (*call)(TmState*);
    int code;
    const char* line;
};

TEST(TmLibraryTest, ErrorsAreReturnedAndPrinted)
{
    // The buffers are static so the captureless lambdas below, which must convert to plain
    // function pointers, can still reach them.
    static std::int16_t brightness[4];
    static std::uint8_t out[12];
    static const float scan[12] = {};
    // Codes seen here are 3 for a null state or a missing earlier step, 2 for an illegal argument,
    // and 1 for tmFixedMapping without a histogram, which prints out of memory.
    const ErrorCase cases[] = {
        {"no state", [](TmState*) { return tmCvColors(nullptr, brightness, nullptr, scan, 4); }, 3,
         "tmCvColors: invalid tone mapping!\n"},
        {"negative count", [](TmState* s) { return tmCvColors(s, brightness, nullptr, scan, -1); }, 2,
         "tmCvColors: illegal argument value!\n"},
        {"null brightness", [](TmState* s) { return tmAddHisto(s, nullptr, 4, 1); }, 2,
         "tmAddHisto: illegal argument value!\n"},
        {"no histogram", [](TmState* s) { return tmComputeMapping(s, 2.2, 0, 0); }, 3,
         "tmComputeMapping: invalid tone mapping!\n"},
        {"fixed without histogram", [](TmState* s) { return tmFixedMapping(s, 1.0, 2.2); }, 1,
         "tmFixedMapping: out of memory!\n"},
        {"no map", [](TmState* s) { return tmMapPixels(s, out, brightness, nullptr, 4); }, 3,
         "tmMapPixels: invalid tone mapping!\n"},
    };
    for (const ErrorCase& c : cases) {
        auto state = tmCreate(2.2);
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.call(state.get()), c.code) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line) << c.name;
    }
}

TEST(TmLibraryTest, ResultDoesNotDependOnThreadCount)
{
    const std::vector<float> scan = RampScan(50000);
    std::vector<std::uint8_t> single(scan.size());
    std::vector<std::uint8_t> many(scan.size());
    // 1 forces a single worker. The second run sets 0, and the bytes must match exactly.
    SetWorkerThreadCount(1);
    ASSERT_EQ(tmToneMapScan(scan.data(), 50000, single.data()), 0);
    SetWorkerThreadCount(0);
    ASSERT_EQ(tmToneMapScan(scan.data(), 50000, many.data()), 0);
    EXPECT_EQ(single, many);
}

// Colours of every hue over eight decades of brightness, channels drawn independently;
// some channels are 0, so that the gamut clip has to lift them.
std::vector<float> RandomColourScan(int count)
{
    // Seed 7 makes the scan the same on every run. Each value is exp of a uniform draw in [-14,
    // 6], except that every seventh value is exactly 0.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> logValue(-14.0f, 6.0f);
    std::vector<float> scan(3 * std::size_t(count));
    for (std::size_t i = 0; i < scan.size(); ++i)
        scan[i] = i % 7 == 0 ? 0.0f : std::exp(logValue(random));
    return scan;
}

// The chroma byte of one channel straight from its definition.
int DefinedChroma(const float* rgb, int channel, double gamma)
{
    // Channels are scaled by 179 before clipping. Luminance is the weighted sum in double and is
    // recomputed only when ClipToGamut reports a change.
    const float lower[3] = {5.6267599e-08f, 5.6267599e-08f, 5.6267599e-08f};
    const float upper[3] = {1.0f, 1.0f, 1.0f};
    const float weights[3] = {0.26507413f, 0.67011464f, 0.06481124f};
    float c[3] = {rgb[0] * 179.0f, rgb[1] * 179.0f, rgb[2] * 179.0f};
    const auto luminance = [&] { return double(weights[0]) * c[0] + double(weights[1]) * c[1] + double(weights[2]) * c[2]; };
    double y = luminance();
    if (ClipToGamut(c, y, lower, upper))
        y = luminance();
    // The floor keeps the ratio finite. A ratio of 0.999 or more, or NaN, gives 255; 0 or less
    // gives 0; otherwise 256 x v^(1/gamma) truncated, for example 64 for v = 0.25 at gamma 1.
    y = std::max(y, 1.125352e-07);
    const double v = c[channel] * double(weights[channel]) / y;
    if (!(v < 0.999))
        return 255;
    return v <= 0.0 ? 0 : int(256.0 * std::pow(v, 1.0 / gamma));
}

TEST(TmLibraryTest, ChromaBytesFollowTheirFormulaExactly)
{
    const int count = 200000;
    const std::vector<float> scan = RandomColourScan(count);
    // Each gamma gets its own state from tmCreate. The chroma bytes must match DefinedChroma
    // exactly for all 200000 pixels at every gamma listed.
    for (const double gamma : {2.2, 1.0, 0.8, 3.5}) {
        auto state = tmCreate(gamma);
        std::vector<std::int16_t> brightness(static_cast<std::size_t>(count));
        std::vector<std::uint8_t> chroma(3 * static_cast<std::size_t>(count));
        ASSERT_EQ(tmCvColors(state.get(), brightness.data(), chroma.data(), scan.data(), count), 0);
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(chroma[3 * std::size_t(i) + c], DefinedChroma(&scan[3 * std::size_t(i)], c, gamma))
                    << "pixel " << i << " channel " << c << " gamma " << gamma;
    }
}

// A scan handed out piece by piece (each piece copied into the library's buffer, the last
// one short) maps to the same bytes as the whole scan, and every step is reported once, in
// order.
TEST(TmLibraryTest, ScanReadInPiecesMapsAsTheWholeScan)
{
    const int count = 10007;
    const std::vector<float> scan = RandomColourScan(count);
    std::vector<std::uint8_t> whole(scan.size());
    ASSERT_EQ(tmToneMapScan(scan.data(), count, whole.data()), 0);

    // Prefilled with 99, so any byte the piecewise run does not map would differ from the
    // whole-scan bytes.
    std::vector<std::uint8_t> pieces(scan.size(), 99);
    std::vector<TmStep> steps;
    // The library chooses first and n. The reader copies those pixels' 3 x n floats into the
    // library's buffer and returns that same buffer.
    const TmScanReader read = [&scan](std::size_t first, int n, float* buffer) {
        std::copy_n(scan.begin() + std::ptrdiff_t(3 * first), 3 * n, buffer);
        return static_cast<const float*>(buffer);
    };
    ASSERT_EQ(tmToneMapScan(read, count, pieces.data(), [&steps](TmStep step) { steps.push_back(step); }), 0);
    EXPECT_EQ(pieces, whole);
    EXPECT_EQ(steps, (std::vector<TmStep>{TmStep::Created, TmStep::ColorsConverted, TmStep::HistogramAdded,
                                          TmStep::MappingComputed, TmStep::PixelsMapped}));
}

}  // namespace
