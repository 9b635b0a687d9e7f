/*
 * Tests the engine's Ultra-Contrast operator against its Natural form. Render fills an RGB output
 * buffer with 0x20 and then calls either MapUltraContrastNatural or MapUltraContrast with the
 * shared arguments and the same fixed trailing flags. The tests check four things: that mix 0
 * reproduces the natural output, that a black pixel stays black at every mix, that a flat picture
 * maps to one colour, and that output is identical on one and eight threads.
 */
#include <gtest/gtest.h>

#include <vector>

#include "OperatorFixtures.h"
#include "tonemap/engine/ToneMapEngine.h"

using namespace operator_fixtures;

namespace {

// Defaults shared by every test; only mix is varied.
struct UltraArgs {
    float gamma = 1.0f, vivid = 0.3f, mix = 0.5f, radius = 4.0f, strength = 0.7f, smoothness = 0.5f;
};

std::vector<std::uint8_t> Render(CToneMapEngine& engine, CHdrImage& image, const UltraArgs& a, bool natural = false)
{
    // The 0x20 fill means a pixel the operator leaves unwritten cannot pass a check for zero.
    std::vector<std::uint8_t> out(std::size_t(image.GetWidth()) * image.GetHeight() * 3, 0x20);
    if (natural)
        engine.MapUltraContrastNatural(out.data(), &image, a.gamma, a.vivid, a.mix, a.radius, a.strength,
                                       a.smoothness, false, false, false, 0, false, 0.0f, 0);
    else
        engine.MapUltraContrast(out.data(), &image, a.gamma, a.vivid, a.mix, a.radius, a.strength, a.smoothness,
                                false, false, false, 0, false, 0.0f, 0);
    return out;
}

}  // namespace

TEST(UltraContrast, MixZeroIsTheNaturalOperator)
{
    CHdrImage image;
    MakeScene(image, 120, 80);
    CToneMapEngine engine;
    UltraArgs args;
    args.mix = 0.0f;
    const auto natural = Render(engine, image, args, true);
    // At mix 0 the blended operator must match the natural one byte for byte, and at 0.6 it must
    // differ from it.
    EXPECT_EQ(Render(engine, image, args), natural);
    args.mix = 0.6f;
    EXPECT_NE(Render(engine, image, args), natural);
}

TEST(UltraContrast, BlackPixelIsWrittenBlackAtEveryMix)
{
    CHdrImage image;
    MakeScene(image, 120, 80, [](int x, int y, float* c) {
        if (x == 5 && y == 5)
            c[0] = c[1] = c[2] = 0.0f;
    });
    CToneMapEngine engine;
    for (float mix : {0.0f, 0.4f, 1.0f}) {
        UltraArgs args;
        args.mix = mix;
        const auto out = Render(engine, image, args);
        // Pixel (5, 5) in a row-major 120-wide RGB buffer starts at (5 × 120 + 5) × 3 = 1815.
        const std::size_t at = (5 * 120 + 5) * 3;
        EXPECT_EQ(out[at] + out[at + 1] + out[at + 2], 0) << mix;
        // Green at pixel (100, 40) must be above zero, so the picture is not black everywhere.
        EXPECT_GT(out[(40 * 120 + 100) * 3 + 1], 0) << mix;
    }
}

TEST(UltraContrast, FlatPictureGivesOneDefinedColour)
{
    CHdrImage image;
    MakeFlat(image, 60, 40, 0.8f);
    CToneMapEngine engine;
    for (float mix : {0.0f, 0.5f, 1.0f}) {
        UltraArgs args;
        args.mix = mix;
        const auto out = Render(engine, image, args);
        // Each byte is compared with the same channel of the first pixel, picked by i % 3.
        for (std::size_t i = 3; i < out.size(); ++i)
            ASSERT_EQ(out[i], out[i % 3]) << mix;
    }
}

TEST(UltraContrast, DoesNotDependOnThreadCount)
{
    CHdrImage image;
    MakeScene(image, 333, 121);
    CToneMapEngine engine;
    for (float mix : {0.0f, 0.5f, 1.0f}) {
        UltraArgs args;
        args.mix = mix;
        // The same render is run on one and on eight threads, and the results must be identical.
        const auto [one, eight] = RunOnOneAndEightThreads([&] { return Render(engine, image, args); });
        EXPECT_EQ(one, eight) << mix;
    }
}
