/*
 * Tests CToneMapEngine::MapForDisplay, which writes 8-bit RGB for an HDR image at a given gamma.
 * Results are compared with the fixtures' LibraryRendering at 179, across gamma and the hyperbolic
 * vivid switch, on tiny and black pictures and on one versus eight threads.
 */
#include <gtest/gtest.h>

#include <vector>

#include "OperatorFixtures.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/operators/OperatorSteps.h"

using namespace operator_fixtures;

namespace {

std::vector<std::uint8_t> MapForDisplay(CToneMapEngine& engine, CHdrImage& image, float gamma)
{
    // Prefilled with 0x20 so a test can tell whether every byte was written.
    std::vector<std::uint8_t> out(std::size_t(image.GetWidth()) * image.GetHeight() * 3, 0x20);
    engine.MapForDisplay(out.data(), &image, gamma);
    return out;
}

}  // namespace

TEST(DisplayMapping, GreyStaysGreyAtTheLibrarysValues)
{
    CHdrImage image;
    // A grey ramp from e^-5 at the left to about e^4.75 at column 39, constant down each column.
    MakeScene(image, 40, 30, [](int x, int, float* c) { c[0] = c[1] = c[2] = std::exp(float(x) / 4.0f - 5.0f); });
    CToneMapEngine engine;
    const auto out = MapForDisplay(engine, image, 1.0f);
    const auto library = LibraryRendering(image, 179.0f);
    for (std::size_t i = 0; i < out.size(); i += 3) {
        EXPECT_EQ(out[i], out[i + 1]);
        EXPECT_EQ(out[i], out[i + 2]);
        EXPECT_NEAR(out[i], library[i], 1) << "pixel " << i / 3;
    }
}

TEST(DisplayMapping, VividSpreadsColoursAndGammaBrightens)
{
    CHdrImage image;
    MakeScene(image, 64, 48);
    CToneMapEngine engine;
    const auto plain = MapForDisplay(engine, image, 1.0f);
    const auto library = LibraryRendering(image, 179.0f);
    const auto bright = MapForDisplay(engine, image, 2.0f);
    int spread = 0, brighter = 0;
    for (std::size_t i = 0; i < plain.size(); i += 3) {
        // Compares each pixel's chroma spread (max minus min channel) in the library rendering and
        // in the engine's. The engine may lose at most 1, and must widen it on more than 100
        // pixels.
        const int before = std::max({library[i], library[i + 1], library[i + 2]}) -
                           std::min({library[i], library[i + 1], library[i + 2]});
        const int after =
            std::max({plain[i], plain[i + 1], plain[i + 2]}) - std::min({plain[i], plain[i + 1], plain[i + 2]});
        EXPECT_GE(after + 1, before);
        spread += after > before;
        brighter += bright[i + 1] > plain[i + 1];
        // Gamma 2 never darkens green and brightens it on over 1000 of the 3072 pixels.
        EXPECT_GE(bright[i + 1], plain[i + 1]);
    }
    EXPECT_GT(spread, 100);
    EXPECT_GT(brighter, 1000);
}

TEST(DisplayMapping, TinyAndBlackPicturesGetDefinedOutput)
{
    CToneMapEngine engine;
    CHdrImage tiny;  // below the 700 pixels the histogram map needs: the linear map stands in
    MakeScene(tiny, 10, 10);
    const auto out = MapForDisplay(engine, tiny, 1.0f);
    EXPECT_NE(out, std::vector<std::uint8_t>(out.size(), 0x20));
    EXPECT_NE(out, std::vector<std::uint8_t>(out.size(), 0));

    CHdrImage black;
    MakeFlat(black, 40, 30, 0.0f);
    // An all-black picture at gamma 2.2 must come out as all zero bytes, not as undefined values
    // from a zero range.
    EXPECT_EQ(MapForDisplay(engine, black, 2.2f), std::vector<std::uint8_t>(40 * 30 * 3, 0));
}

TEST(DisplayMapping, HyperbolicVividOnlyWhenChosen)
{
    CHdrImage image;
    MakeScene(image, 64, 48);
    CToneMapEngine engine;
    const auto linear = MapForDisplay(engine, image, 1.0f);
    // Turning on m_bHyperVivid must change the picture from the default mapping.
    engine.m_bHyperVivid = 1;
    EXPECT_NE(MapForDisplay(engine, image, 1.0f), linear);
}

TEST(DisplayMapping, DoesNotDependOnThreadCount)
{
    CHdrImage image;
    MakeScene(image, 301, 97);
    CToneMapEngine engine;
    // Odd sizes of 301 x 97 make the split into bands uneven; the bytes must still match exactly.
    const auto [one, eight] = RunOnOneAndEightThreads([&] { return MapForDisplay(engine, image, 1.8f); });
    EXPECT_EQ(one, eight);
}
