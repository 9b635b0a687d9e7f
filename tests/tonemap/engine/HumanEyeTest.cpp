/*
 * Tests CToneMapEngine::MapHumanEye through a Render helper. The EyeArgs defaults (brightness -2,
 * mix 0.6, no vivid, radius 6, no strength, gamma 1) are the baseline that each test changes. The
 * first test rebuilds the expected bytes outside the engine with DecodeWithLuminance,
 * ApplyGlobalCurve and StoreByte. The others check that m_bHyperVivid makes no difference, that
 * strength lifts shadows, that a flat picture stays one colour, and that thread count does not
 * change the bytes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "OperatorFixtures.h"
#include "image/FloatPlane.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/finishing/FinishingMath.h"
#include "tonemap/engine/kernels/GlobalCurve.h"
#include "tonemap/engine/operators/OperatorSteps.h"

using namespace operator_fixtures;

namespace {

struct EyeArgs {
    float brightness = -2.0f, mix = 0.6f, vivid = 0.0f, radius = 6.0f, strength = 0.0f, gamma = 1.0f;
};

std::vector<std::uint8_t> Render(CToneMapEngine& engine, CHdrImage& image, const EyeArgs& a)
{
    std::vector<std::uint8_t> out(std::size_t(image.GetWidth()) * image.GetHeight() * 3, 0x20);
    // Every argument after gamma is passed as off or zero in all the tests here.
    engine.MapHumanEye(out.data(), &image, a.brightness, a.mix, a.vivid, a.radius, a.strength, a.gamma, false, false,
                       false, 0, false, 0.0f, 0);
    return out;
}

}  // namespace

TEST(HumanEye, WithoutStrengthIsTheGlobalCurve)
{
    CHdrImage image;
    MakeScene(image, 80, 50);
    const int w = 80, h = 50;
    FloatPlane r, g, b, y;
    for (FloatPlane* p : {&r, &g, &b, &y})
        p->Allocate(w, h);
    DecodeWithLuminance(image, r, g, b, y);
    const EyeArgs args;
    // With strength 0 and vivid 0, the engine output must equal this curve alone, byte for byte,
    // once scaled by 255 and stored with StoreByte.
    ApplyGlobalCurve(r, g, b, y, args.brightness, args.mix);
    CToneMapEngine engine;
    const auto out = Render(engine, image, args);
    for (std::size_t i = 0; i < r.Count(); ++i) {
        ASSERT_EQ(out[3 * i], StoreByte(r.data[i] * 255.0f)) << i;
        ASSERT_EQ(out[3 * i + 1], StoreByte(g.data[i] * 255.0f)) << i;
        ASSERT_EQ(out[3 * i + 2], StoreByte(b.data[i] * 255.0f)) << i;
    }
}

TEST(HumanEye, AlwaysUsesLinearVividAndLightLiftsShadows)
{
    CHdrImage image;
    MakeScene(image, 80, 50);
    CToneMapEngine engine;
    EyeArgs args;
    args.vivid = 0.5f;
    const auto linear = Render(engine, image, args);
    // Turning m_bHyperVivid on must not change the result, because the operator takes the same
    // vivid path either way.
    engine.m_bHyperVivid = 1;
    EXPECT_EQ(Render(engine, image, args), linear);

    args.strength = 1.0f;
    const auto lifted = Render(engine, image, args);
    // Green byte of pixel (1, 45): dark, at the left of the 80 x 50 scene and below the window
    // rows, where a lift should show.
    const std::size_t corner = (45 * 80 + 1) * 3 + 1;
    EXPECT_GT(lifted[corner], linear[corner]);
}

TEST(HumanEye, FlatPictureHasNoNaN)
{
    CHdrImage image;
    MakeFlat(image, 30, 20, 2.0f);
    CToneMapEngine engine;
    EyeArgs args;
    args.strength = 0.5f;
    const auto out = Render(engine, image, args);
    // Every byte must equal the same channel of the first pixel, so the flat input gives one
    // colour throughout even with strength on.
    for (std::size_t i = 3; i < out.size(); ++i)
        ASSERT_EQ(out[i], out[i % 3]);
}

TEST(HumanEye, DoesNotDependOnThreadCount)
{
    CHdrImage image;
    MakeScene(image, 257, 143);
    CToneMapEngine engine;
    EyeArgs args;
    args.vivid = 0.3f;
    args.strength = 0.7f;
    args.gamma = 1.6f;
    // One engine object renders both times, so any state it keeps between calls must not change
    // the second result.
    const auto [one, eight] = RunOnOneAndEightThreads([&] { return Render(engine, image, args); });
    EXPECT_EQ(one, eight);
}
