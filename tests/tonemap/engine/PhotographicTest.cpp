/*
 * Tests the photographic operator at three levels: CPhotographicPyramid, the PhotographicToneMap
 * kernel on FloatPlanes, and CToneMapEngine::MapPhotographic on HDR scenes. SquarePyramid rebuilds
 * each pyramid level as a full square in the plainest way, and every sample of the real pyramid
 * must equal it exactly. The kernel tests trace the key scaling and the l / (1 + l) compression by
 * hand. The engine tests cover black pixels, file gamma, independence from the thread count, and
 * out-of-memory handling through FailingHost, which throws std::bad_alloc at a chosen progress
 * percent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "OperatorFixtures.h"
#include "image/FloatPlane.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/kernels/PhotographicPyramid.h"
#include "tonemap/engine/kernels/PhotographicToneMap.h"

using namespace operator_fixtures;

namespace {

FloatPlane Flat(int width, int height, float value)
{
    FloatPlane plane;
    plane.Allocate(width, height);
    for (std::size_t i = 0; i < plane.Count(); ++i)
        plane.data[i] = value;
    return plane;
}

std::vector<std::uint8_t> Render(CToneMapEngine& engine, const CHdrImage& image, float gamma = 1.0f,
                                 float saturation = 1.0f, float vivid = 0.0f)
{
    // The output starts as 0x20 everywhere, so any byte the operator skips stays visible. Every
    // operator setting except gamma, saturation and vivid is fixed.
    std::vector<std::uint8_t> out(std::size_t(image.GetWidth()) * image.GetHeight() * 3, 0x20);
    engine.MapPhotographic(out.data(), image, 0.18f, 1.0f, 8, 1, 43, true, gamma, saturation, vivid, false, false,
                           false, 0, false, 0.0f, 0);
    return out;
}

// Runs out of memory when the operator reports the given progress.
class FailingHost : public NullToneMapHost {
public:
    void SetPreviewProgress(int percent) override
    {
        // Throws only when the reported percent equals failAt. The test sets failAt back to -1 to
        // let its second render through.
        if (percent == failAt)
            throw std::bad_alloc();
    }
    int MessageBox(const std::string& text, unsigned) override
    {
        // Each message is recorded for counting, and the box answers 1.
        messages.push_back(text);
        return 1;
    }
    int failAt = -1;
    std::vector<std::string> messages;
};

// The pyramid as a plain square of the longest side at every level, built the slow and
// obvious way: what the stored footprint must reproduce bit for bit.
class SquarePyramid {
public:
    SquarePyramid(const std::vector<double>& lum, int width, int height)
    {
        const int longest = std::max(width, height);
        // levels = floor(log2(longest - 0.5)) + 1. Longest side 10: log2(9.5) = 3.25, giving 4
        // levels and side0 = 8. Longest side 64 gives 6 levels; longest side 1 gives log2(0.5) =
        // -1, so no levels.
        const int levels = int(std::floor(std::log(double(longest) - 0.5) / std::log(2.0))) + 1;
        m_side0 = 1 << (levels - 1);
        for (int level = 0; level < levels; ++level) {
            const int side = m_side0 >> level;
            std::vector<double> values(std::size_t(side) * side);
            for (int i = 0; i < side; ++i)
                for (int j = 0; j < side; ++j) {
                    double sum = 0.0;
                    for (int b = 0; b < 5; ++b)
                        for (int a = 0; a < 5; ++a) {
                            // Each cell is a 5 x 5 weighted sum centred on (2j, 2i) of the level
                            // below, or of the picture at level 0. Anything outside that source
                            // reads as 0.
                            const int x = 2 * j - 2 + a, y = 2 * i - 2 + b;
                            double v = 0.0;
                            if (level == 0 && x >= 0 && y >= 0 && x < width && y < height)
                                v = lum[std::size_t(y) * width + x];
                            else if (level > 0 && x >= 0 && y >= 0 && x < 2 * side && y < 2 * side)
                                v = m_levels.back()[std::size_t(y) * 2 * side + x];
                            sum += kTaps[a] * kTaps[b] * v;
                        }
                    values[std::size_t(i) * side + j] = sum;
                }
            m_levels.push_back(std::move(values));
        }
    }

    double Sample(int x, int y, int scale) const
    {
        // Scale s reads level s - 1, whose cells lie 2^s pixels apart. At scale 1, x = 5 falls in
        // cell 2 with fx = 0.5.
        const int side = m_side0 >> (scale - 1);
        const int spacing = 1 << scale;
        const auto cell = [&](int c) { return std::min(c / spacing, side - 1); };
        const int cx = cell(x), cy = cell(y);
        // At the last cell, the neighbour is the cell itself, so the interpolation flattens
        // instead of reading past the edge.
        const int nx = cx + 1 < side ? cx + 1 : cx, ny = cy + 1 < side ? cy + 1 : cy;
        const double fx = double(x - spacing * cx) / spacing, fy = double(y - spacing * cy) / spacing;
        const std::vector<double>& v = m_levels[std::size_t(scale) - 1];
        const auto at = [&](int c, int r) { return v[std::size_t(r) * side + c]; };
        return ((1.0 - fx) * at(cx, cy) + fx * at(nx, cy)) * (1.0 - fy) + fy * ((1.0 - fx) * at(cx, ny) + fx * at(nx, ny));
    }

private:
    // The taps sum to 1, so a constant stays constant wherever the whole 5 x 5 window lies inside
    // the source.
    static constexpr double kTaps[5] = {0.05, 0.25, 0.4, 0.25, 0.05};
    int m_side0 = 0;
    std::vector<std::vector<double>> m_levels;
};

}  // namespace

// Thin and odd pictures: every sample at every scale equals the square pyramid's, while the
// stored values stay in proportion to the picture rather than to its longest side squared.
TEST(PhotographicPyramid, StoredFootprintSamplesLikeTheWholeSquare)
{
    struct Case {
        int width, height;
    };
    // Very wide, very tall, odd, power-of-two, single-row and 2 x 1 shapes.
    for (const Case c : {Case{1001, 3}, Case{3, 601}, Case{37, 23}, Case{64, 64}, Case{65, 1}, Case{2, 1}}) {
        std::vector<double> lum(std::size_t(c.width) * c.height);
        for (std::size_t i = 0; i < lum.size(); ++i)
            lum[i] = 0.01 + double((i * 7919) % 1000) / 37.0;
        const CPhotographicPyramid pyramid(lum.data(), c.width, c.height);
        const SquarePyramid square(lum, c.width, c.height);
        int mismatches = 0;
        for (int scale = 1; scale <= pyramid.Levels(); ++scale)
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    mismatches += pyramid.Sample(x, y, scale) != square.Sample(x, y, scale);
        EXPECT_EQ(mismatches, 0) << c.width << "x" << c.height;
        // 1001 x 3 needs 10 levels, and a square first level would hold 512 * 512 values. The
        // bound here is 2 * 3003 + 640 = 6646.
        EXPECT_LE(pyramid.StoredValues(), 2 * lum.size() + 64 * std::size_t(pyramid.Levels()))
            << c.width << "x" << c.height;
    }
}

TEST(PhotographicPyramid, LevelCountFollowsTheLongerSide)
{
    struct Case {
        int width, height, levels;
    };
    // 100 x 7 gives log2(99.5) = 6.64, so 7 levels. A 1 x 1 picture gets none.
    for (const Case c : {Case{1, 1, 0}, Case{2, 1, 1}, Case{10, 10, 4}, Case{100, 7, 7}, Case{64, 64, 6}}) {
        const std::vector<double> lum(std::size_t(c.width) * c.height, 1.0);
        const CPhotographicPyramid pyramid(lum.data(), c.width, c.height);
        EXPECT_EQ(pyramid.Levels(), c.levels) << c.width << "x" << c.height;
    }
}

TEST(PhotographicPyramid, SamplesAConstantInsideThePictureAsThatConstant)
{
    const std::vector<double> lum(64 * 64, 2.5);
    const CPhotographicPyramid pyramid(lum.data(), 64, 64);
    // Scale 0 reads the stored pixel exactly. The filtered scales agree only up to rounding.
    EXPECT_DOUBLE_EQ(pyramid.Sample(20, 20, 0), 2.5);
    EXPECT_NEAR(pyramid.Sample(20, 20, 1), 2.5, 1e-12);
    EXPECT_NEAR(pyramid.Sample(24, 24, 2), 2.5, 1e-12);
    // Outside the picture the pyramid reads 0, so its corners are darker.
    EXPECT_LT(pyramid.Sample(0, 0, 1), 2.5);
}

TEST(PhotographicToneMap, OnePixelIsScaledToTheKeyAndCompressedByItself)
{
    const FloatPlane in = Flat(1, 1, 37.0f);
    FloatPlane out;
    PhotographicToneMap(in, out, {});
    // For one pixel the log-average is the pixel plus 0.00001, so l is about 0.18 and the output
    // about 0.1525.
    const double l = 0.18 * 37.0 / (37.0 + 0.00001);
    EXPECT_NEAR(out.data[0], l / (1.0 + l), 1e-6);
}

TEST(PhotographicToneMap, PixelsBesideAStrongEdgeAreCompressedByThemselves)
{
    FloatPlane in = Flat(64, 64, 0.01f);
    for (int y = 0; y < 64; ++y)
        for (int x = 32; x < 64; ++x)
            in.Row(y)[x] = 100.0f;
    FloatPlane out;
    PhotographicToneMap(in, out, {0.35f, 8.0f, 8, 1, 43, true});
    // The log-average of a half-and-half picture is the geometric mean of the two halves.
    const double average = std::exp(0.5 * (std::log(0.01 + 0.00001) + std::log(100.0 + 0.00001)));
    const double l = 0.35 * 100.0 / average;
    EXPECT_NEAR(out.Row(30)[32], l / (1.0 + l), 1e-4);
    // Far from the edge the dark half is lifted by a wider neighbourhood, not by itself.
    const double dark = 0.35 * 0.01 / average;
    EXPECT_GT(out.Row(30)[4], 0.0f);
    EXPECT_LT(out.Row(30)[4], dark);
}

TEST(PhotographicToneMap, BlackStaysBlackAndBrightPixelsStayBelowOne)
{
    FloatPlane in = Flat(40, 30, 0.0f);
    FloatPlane out;
    PhotographicToneMap(in, out, {});
    // An all-black input must give exactly 0 everywhere.
    for (std::size_t i = 0; i < out.Count(); ++i)
        ASSERT_EQ(out.data[i], 0.0f);
    in.Row(10)[10] = 1e6f;
    PhotographicToneMap(in, out, {});
    // A single pixel at 1e6 stays within (0.5, 1].
    EXPECT_GT(out.Row(10)[10], 0.5f);
    EXPECT_LE(out.Row(10)[10], 1.0f);
}

TEST(Photographic, BlackPixelsComeOutBlackAndSmallPicturesRender)
{
    for (int side : {1, 2, 10, 31}) {
        CHdrImage image;
        // The pictures are side wide and side + 1 tall, with pixel (0, 0) set to black.
        MakeScene(image, side, side + 1, [](int x, int y, float* c) {
            if (x == 0 && y == 0)
                c[0] = c[1] = c[2] = 0.0f;
        });
        CToneMapEngine engine;
        const auto out = Render(engine, image, 1.0f, 1.4f, 0.3f);
        // out[0..2] is pixel (0, 0). It must stay 0 even with saturation 1.4 and vivid 0.3.
        EXPECT_EQ(out[0] + out[1] + out[2], 0) << side;
    }
}

TEST(Photographic, FileGammaEntersTheEffectiveGamma)
{
    CHdrImage image;
    MakeScene(image, 50, 40);
    CToneMapEngine engine;
    const auto fileGamma = Render(engine, image, 1.0f);
    image.SetGamma(1.0f);
    // The scene's own file gamma with gamma 1.0 must render the same as file gamma 1.0 with gamma
    // 2.2. Only their combined effect may matter.
    EXPECT_EQ(Render(engine, image, 2.2f), fileGamma);
}

TEST(Photographic, SameResultForOneAndEightThreads)
{
    CHdrImage image;
    // Odd dimensions, so work split across threads does not divide evenly.
    MakeScene(image, 257, 190);
    auto [one, eight] = RunOnOneAndEightThreads([&image] {
        CToneMapEngine engine;
        return Render(engine, image, 1.2f, 1.5f, 0.2f);
    });
    EXPECT_EQ(one, eight);
}

TEST(Photographic, RunningOutOfMemoryIsAReportedRenderFailure)
{
    CHdrImage image;
    MakeScene(image, 64, 48);
    CToneMapEngine engine;
    FailingHost host;
    engine.SetHost(&host);
    engine.m_pSourceHdr = &image;
    engine.m_nMethod = METHOD_PHOTOGRAPHIC;
    // Loads the photographic method's parameters before rendering.
    engine.LoadSliderValues();
    host.failAt = 70;
    // The throw at 70 percent must turn into a false return, one message to the host and no result
    // pixels. The same engine then renders normally once failAt is cleared.
    EXPECT_FALSE(engine.RunToneMapping(RENDER_FINAL));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_FALSE(engine.m_result.HasPixels());
    host.failAt = -1;
    EXPECT_TRUE(engine.RunToneMapping(RENDER_FINAL));
    EXPECT_TRUE(engine.m_result.HasPixels());
}
