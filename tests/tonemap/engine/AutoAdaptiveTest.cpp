/*
 * Tests the engine's auto-adaptive mapping against a library rendering of the same fixture scene.
 * With zero strength the output must be that rendering with a raised gamma applied. A light
 * strength must brighten the shadows. The bytes must not depend on the worker count. A recording
 * host checks the order of the progress reports.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "OperatorFixtures.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/ToneMapHost.h"
#include "tonemap/engine/finishing/FinishingMath.h"
#include "tonemap/engine/operators/OperatorSteps.h"

using namespace operator_fixtures;

namespace {

// Runs MapAutoAdaptive into a fresh width*height*3 RGB buffer that starts as 0x20 in every byte.
// Only vivid, strength and gamma vary between the tests.
std::vector<std::uint8_t> Render(CToneMapEngine& engine, CHdrImage& image, float vivid, float strength, float gamma)
{
    std::vector<std::uint8_t> out(std::size_t(image.GetWidth()) * image.GetHeight() * 3, 0x20);
    engine.MapAutoAdaptive(out.data(), &image, vivid, 5.0f, strength, gamma, false, false, false, 0, false, 0.0f, 0);
    return out;
}

// Keeps every percentage the engine reports to its host, in call order.
class ProgressHost : public NullToneMapHost {
public:
    void SetPreviewProgress(int percent) override { progress.push_back(percent); }
    std::vector<int> progress;
};

}  // namespace

TEST(AutoAdaptive, WithoutStrengthIsTheLibraryWithGammaRaisedByPointFour)
{
    CHdrImage image;
    MakeScene(image, 90, 60);
    CToneMapEngine engine;
    const auto library = LibraryRendering(image, 179.0f);
    for (float gamma : {1.0f, 1.8f}) {
        const auto out = Render(engine, image, 0.0f, 0.0f, gamma);
        // Worked example: gamma 1.0 gives the exponent 1/1.4 and gamma 1.8 gives 1/2.2. Each
        // library byte is scaled to 0..1, raised to the exponent and stored back through
        // StoreByte.
        const float exponent = 1.0f / (gamma + 0.4f);
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], StoreByte(std::pow(library[i] / 255.0f, exponent) * 255.0f)) << i << " " << gamma;
    }
}

TEST(AutoAdaptive, LightStrengthLiftsTheShadows)
{
    CHdrImage image;
    MakeScene(image, 90, 60);
    CToneMapEngine engine;
    const auto plain = Render(engine, image, 0.0f, 0.0f, 1.0f);
    const auto lifted = Render(engine, image, 0.0f, 1.0f, 1.0f);
    // The darkest corner (left, below the window) gets brighter under the inverted mask.
    const std::size_t corner = (50 * 90 + 2) * 3 + 1;
    EXPECT_GT(lifted[corner], plain[corner]);
}

TEST(AutoAdaptive, DoesNotDependOnThreadCount)
{
    CHdrImage image;
    MakeScene(image, 257, 143);
    CToneMapEngine engine;
    // Hyper-vivid is switched on, so the thread comparison also covers that path with a non-zero
    // vivid and strength.
    engine.m_bHyperVivid = 1;
    const auto [one, eight] = RunOnOneAndEightThreads([&] { return Render(engine, image, 0.4f, 0.6f, 1.3f); });
    EXPECT_EQ(one, eight);
}

// The library's steps each move the progress on; with no strength there is no mask to
// blur, but the progress still passes its mark.
TEST(AutoAdaptive, ReportsProgressAfterEachLibraryStep)
{
    CHdrImage image;
    MakeScene(image, 90, 60);
    for (const float strength : {0.5f, 0.0f}) {
        CToneMapEngine engine;
        ProgressHost host;
        engine.SetHost(&host);
        Render(engine, image, 0.4f, strength, 1.0f);
        // Both strengths must report the same nine marks, rising from 0 to 100.
        EXPECT_EQ(host.progress, (std::vector<int>{0, 30, 40, 50, 60, 70, 80, 90, 100})) << strength;
    }
}
