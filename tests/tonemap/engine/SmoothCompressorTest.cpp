/*
 * Checks the smooth-compressor operator, both through CToneMapEngine::MapSmoothCompressor and
 * through its building blocks. One test compares the zone curve with the global curve bit for bit,
 * feeding the zone curve statistics measured from the luminance plane. The other tests render
 * whole pictures through Render. They check that equal levels make the mask radius irrelevant,
 * that the default output reaches nearly 0 and 255, that flat and black pictures give uniform
 * bytes, and that one and eight worker threads give identical bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "OperatorFixtures.h"
#include "image/FloatPlane.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/kernels/GlobalCurve.h"
#include "tonemap/engine/operators/OperatorSteps.h"

using namespace operator_fixtures;

namespace {

// Default operator arguments. Each test copies them and changes only the fields it needs, so every
// case differs from the default in a known way.
struct SmoothArgs {
    float middle = -1.0f, light = -4.0f, dark = 2.0f, saturation = 0.8f, radius = 5.0f, gamma = 1.0f;
};

std::vector<std::uint8_t> Render(CToneMapEngine& engine, CHdrImage& image, const SmoothArgs& a)
{
    // The buffer holds three bytes per pixel, for example 90 x 60 x 3 = 16200, and every byte
    // starts at 0x20. All trailing flags are off and their numeric arguments are zero.
    std::vector<std::uint8_t> out(std::size_t(image.GetWidth()) * image.GetHeight() * 3, 0x20);
    engine.MapSmoothCompressor(out.data(), &image, a.middle, a.light, a.dark, a.saturation, a.radius, a.gamma, false,
                               false, false, 0, false, 0.0f, 0);
    return out;
}

}  // namespace

// The zone curve with the picture's own statistics is the global curve, bit for bit.
TEST(SmoothCompressor, ZoneCurveWithMeasuredStatisticsIsTheGlobalCurve)
{
    CHdrImage image;
    // Both curves must treat this zero luminance identically, or the memcmp checks below fail.
    MakeScene(image, 70, 40, [](int x, int y, float* c) {
        if (x == 3 && y == 3)
            c[0] = c[1] = c[2] = 0.0f;  // ln 0 in the statistics
    });
    // Index 0 receives the global-curve result and index 1 the zone-curve result. Both decode from
    // the same image, and y is written twice with the same values.
    FloatPlane r[2], g[2], b[2], y;
    for (int i = 0; i < 2; ++i)
        for (FloatPlane* p : {&r[i], &g[i], &b[i]})
            p->Allocate(70, 40);
    y.Allocate(70, 40);
    DecodeWithLuminance(image, r[0], g[0], b[0], y);
    DecodeWithLuminance(image, r[1], g[1], b[1], y);
    ApplyGlobalCurve(r[0], g[0], b[0], y, 1.5f, 0.3f);
    const LuminanceStats stats = MeasureLuminance(y);
    // The zone curve gets log max, log min and the geometric mean (exp of the mean log) taken from
    // y. With these it must reproduce the global curve exactly.
    ApplyZoneCurve(r[1], g[1], b[1], y, 1.5f, 0.3f, std::log(stats.maximum), std::log(stats.minimum),
                   std::exp(stats.logSum / float(y.Count())));
    // memcmp compares raw bits, so NaN or signed-zero differences also count as mismatches.
    const std::size_t bytes = y.Count() * sizeof(float);
    EXPECT_EQ(std::memcmp(r[0].data.get(), r[1].data.get(), bytes), 0);
    EXPECT_EQ(std::memcmp(g[0].data.get(), g[1].data.get(), bytes), 0);
    EXPECT_EQ(std::memcmp(b[0].data.get(), b[1].data.get(), bytes), 0);
}

TEST(SmoothCompressor, EqualLevelsGiveTheMiddleRenderingWhateverTheMasks)
{
    CHdrImage image;
    MakeScene(image, 90, 60);
    CToneMapEngine engine;
    SmoothArgs args;
    // All three levels are set to -1. The wider radius, which only changes the masks, may then
    // move no byte by more than 1.
    args.light = args.dark = args.middle;
    const auto narrow = Render(engine, image, args);
    args.radius = 20.0f;
    const auto wide = Render(engine, image, args);
    for (std::size_t i = 0; i < narrow.size(); ++i)
        ASSERT_NEAR(narrow[i], wide[i], 1) << i;
}

TEST(SmoothCompressor, StretchesTheBlendOntoTheWholeRange)
{
    CHdrImage image;
    MakeScene(image, 90, 60);
    CToneMapEngine engine;
    const auto out = Render(engine, image, SmoothArgs{});
    int darkest = 255, brightest = 0;
    for (std::size_t i = 0; i < out.size(); i += 3) {
        // Integer luma with weights 299, 587 and 114 per 1000. For example (255,255,255) gives 255
        // and (0,0,0) gives 0.
        const int v = (299 * out[i] + 587 * out[i + 1] + 114 * out[i + 2]) / 1000;
        darkest = std::min(darkest, v);
        brightest = std::max(brightest, v);
    }
    EXPECT_LE(darkest, 3);
    EXPECT_GE(brightest, 250);
}

TEST(SmoothCompressor, FlatAndBlackPicturesGiveDefinedOutput)
{
    CToneMapEngine engine;
    for (float value : {0.0f, 3.0f}) {
        CHdrImage image;
        MakeFlat(image, 40, 30, value);
        const auto out = Render(engine, image, SmoothArgs{});
        // Comparing out[i] with out[i % 3] from index 3 onward checks that every pixel equals the
        // first pixel, channel by channel.
        for (std::size_t i = 3; i < out.size(); ++i) {
            ASSERT_EQ(out[i], out[i % 3]) << value;
        }
        if (value == 0.0f) {
            EXPECT_EQ(out[0], 0);
        }
    }
}

TEST(SmoothCompressor, DoesNotDependOnThreadCount)
{
    CHdrImage image;
    MakeScene(image, 257, 143);
    CToneMapEngine engine;
    SmoothArgs args;
    args.saturation = 1.3f;
    args.gamma = 1.5f;
    // Saturation 1.3 and gamma 1.5 leave the defaults, so more of the operator's arithmetic is
    // checked for thread independence.
    const auto [one, eight] = RunOnOneAndEightThreads([&] { return Render(engine, image, args); });
    EXPECT_EQ(one, eight);
}
