/*
 * Parameterised tests run four operator methods through the RunToneMapping dispatcher on one 160 x
 * 100 scene. The fixture sets the source and copies it into the preview and fine images, then
 * selects the method and loads its default sliders, so every render type has an input. One test
 * renders each type and checks the 16-bit output of the final pass; the other compares final
 * renders on one and eight threads.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "OperatorFixtures.h"
#include "tonemap/engine/ToneMapEngine.h"

using namespace operator_fixtures;

namespace {

std::vector<std::uint8_t> Pixels(const CBitmapImage& image)
{
    const std::uint8_t* p = image.GetPixels();
    return std::vector<std::uint8_t>(p, p + std::size_t(image.GetWidth()) * image.GetHeight() * 3);
}

class OperatorMethods : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        MakeScene(source, 160, 100);
        engine.m_pSourceHdr = &source;
        engine.m_hdrPreview.CopyFrom(source);
        engine.m_hdrFine.CopyFrom(source);
        engine.m_nMethod = GetParam();
        engine.LoadSliderValues();  // the method's default parameter block
    }

    CHdrImage source;
    CToneMapEngine engine;
};

}  // namespace

TEST_P(OperatorMethods, RendersEveryTypeWithSixteenBitsOnRequest)
{
    for (int type : {RENDER_QUICK, RENDER_FULL, RENDER_FINE, RENDER_FINAL}) {
        // Only the final render asks for 16 bits, so m_pResult16 checked after the loop comes from
        // that pass.
        engine.m_bWant16Bit = type == RENDER_FINAL;
        ASSERT_TRUE(engine.RunToneMapping(type)) << type;
        const auto pixels = Pixels(engine.m_result);
        // The output must not be a uniform 0x20 picture.
        EXPECT_NE(pixels, std::vector<std::uint8_t>(pixels.size(), 0x20)) << type;
    }
    ASSERT_TRUE(engine.m_pResult16);
    // Dividing by 257 maps 65535 to 255, so the first 16-bit sample must reduce to the first 8-bit
    // byte.
    EXPECT_EQ(engine.m_pResult16[0] / 257, engine.m_result.GetPixels()[0]);
}

TEST_P(OperatorMethods, FinalRenderDoesNotDependOnThreadCount)
{
    // Gamma position, curves and Kelvin row 12 are switched on as well, bringing these finishing
    // settings into the thread comparison.
    engine.m_nGammaPos = 150;
    engine.m_bCurves = 1;
    engine.m_nKelvinIndex = 12;
    const auto [one, eight] = RunOnOneAndEightThreads([&] {
        EXPECT_TRUE(engine.RunToneMapping(RENDER_FINAL));
        return Pixels(engine.m_result);
    });
    EXPECT_EQ(one, eight);
}

INSTANTIATE_TEST_SUITE_P(Methods, OperatorMethods,
                         ::testing::Values(METHOD_ULTRA_CONTRAST, METHOD_SMOOTH_COMPRESSOR, METHOD_AUTO_ADAPTIVE,
                                           METHOD_HUMAN_EYE));
