/*
 * Tests the radial filters 12 to 19 in layers. The per-channel tone tables come from
 * BuildRadialToneTables and the elliptical area shapes from RadialMaskShapeFor. DrawRadialAreas
 * and DrawRadialMask rasterise those shapes, and ApplyRadialFilter blends each pixel toward its
 * toned value by the mask level. The engine caches the mask in its m_pRadialMask fields, keyed by
 * size and filter, and later calls reuse it. The filter tests inspect and even overwrite that
 * cache between calls.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/base/Parallel.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/filters/RadialMask.h"
#include "tonemap/engine/filters/RadialToneCurve.h"
#include "tonemap/engine/finishing/FinishingMath.h"

namespace {

// Makes the protected ApplyRadialFilter callable from the tests; it adds nothing else.
class RadialEngine : public CToneMapEngine {
public:
    using CToneMapEngine::ApplyRadialFilter;
};

std::vector<std::uint8_t> Flat(int width, int height, std::uint8_t value)
{
    return std::vector<std::uint8_t>(std::size_t(width) * height * 3, value);
}

// A picture with every value somewhere, so each table entry and mask level is exercised.
std::vector<std::uint8_t> Ramp(int width, int height)
{
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = std::uint8_t((i * 7 + i / 3) % 256);
    return rgb;
}

std::vector<std::uint16_t> Widen(const std::vector<std::uint8_t>& rgb)
{
    std::vector<std::uint16_t> wide(rgb.size());
    for (std::size_t i = 0; i < rgb.size(); ++i)
        wide[i] = std::uint16_t(rgb[i] * 257);
    return wide;
}

double Mean(const std::vector<std::uint8_t>& rgb)
{
    double sum = 0;
    for (auto v : rgb)
        sum += v;
    return sum / double(rgb.size());
}

}  // namespace

TEST(ContrastCurve, BiasDarkensOrLightensAndZeroContrastLeavesIt)
{
    // With zero contrast the expected values match x · (1 + bias): 0.5 · 0.8 = 0.4, 0.5 · 1.2 =
    // 0.6 and 1 · 0 = 0.
    EXPECT_FLOAT_EQ(ContrastCurve(-0.2f, 0.0f, 0.5f), 0.4f);
    EXPECT_FLOAT_EQ(ContrastCurve(0.2f, 0.0f, 0.5f), 0.6f);
    EXPECT_FLOAT_EQ(ContrastCurve(0.0f, 0.0f, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(ContrastCurve(-1.0f, 0.0f, 1.0f), 0.0f);
    // Contrast tilts about mid-grey.
    EXPECT_NEAR(ContrastCurve(0.0f, 0.5f, 0.5f), 0.5f, 1e-6f);
    EXPECT_GT(ContrastCurve(0.0f, 0.5f, 0.75f), 0.75f);
}

TEST(RadialToneCurve, TableValuesPerFilterAndChannel)
{
    struct Case {
        int filter, channel, in, out;
    };
    // Filter 12 maps 0 to 74 to 0 and starts at 1 from 75; filter 15 leaves black only up to 18.
    // Filter 16 differs per channel, topping out at 244 on channel 0 and 148 on channel 2.
    const Case cases[] = {
        {12, 0, 0, 0},     {12, 0, 74, 0},    {12, 0, 75, 1},   {12, 0, 128, 57},  {12, 0, 255, 190},
        {12, 2, 128, 57},  {14, 1, 255, 190}, {15, 0, 18, 0},   {15, 0, 19, 1},    {15, 0, 128, 61},
        {15, 0, 255, 131}, {15, 2, 255, 131}, {16, 0, 255, 244}, {16, 2, 255, 148}, {16, 2, 0, 0},
    };
    for (const Case& c : cases) {
        const RadialToneTables tables = BuildRadialToneTables(c.filter);
        EXPECT_EQ(tables[std::size_t(c.channel)][std::size_t(c.in)], c.out)
            << "filter " << c.filter << " channel " << c.channel << " in " << c.in;
    }
    const RadialToneTable vignette = BuildRadialToneTables(12)[0];
    // Walks the whole black run of the table, not just its two ends.
    for (int i = 0; i <= 74; ++i)
        ASSERT_EQ(vignette[std::size_t(i)], 0) << i;
    const RadialToneTable soft = BuildRadialToneTables(15)[0];
    for (int i = 0; i <= 18; ++i)
        ASSERT_EQ(soft[std::size_t(i)], 0) << i;
}

TEST(RadialMask, ShapesOnA160By100Picture)
{
    struct Case {
        int filter, width, height, areas, cx0, cy0, cx1, cy1, rx, ry, blur;
    };
    // Filter 12 on 160 by 100 gives radii 100 and 62, five eighths of each side rounded down (62.5
    // becomes 62). Filters 16 and 17 place two centres at the thirds (53, 33) and (106, 66), with
    // 17 mirrored left to right.
    const Case cases[] = {
        {12, 160, 100, 1, 80, 50, 0, 0, 100, 62, 10},  {13, 160, 100, 1, 80, 50, 0, 0, 100, 62, 10},
        {14, 160, 100, 1, 80, 50, 0, 0, 80, 50, 10},   {15, 160, 100, 1, 80, 50, 0, 0, 100, 62, 10},
        {16, 160, 100, 2, 53, 33, 106, 66, 76, 47, 30}, {17, 160, 100, 2, 106, 33, 53, 66, 76, 47, 30},
        {18, 160, 100, 2, 80, 50, 106, 66, 72, 45, 30}, {19, 160, 100, 2, 106, 33, 53, 66, 72, 45, 30},
        // Exact multiples of the divisors stay exact.
        {12, 8, 16, 1, 4, 8, 0, 0, 5, 10, 10},          {16, 21, 42, 2, 7, 14, 14, 28, 10, 20, 30},
        {18, 22, 44, 2, 11, 22, 14, 29, 10, 20, 30},
    };
    for (const Case& c : cases) {
        const RadialMaskShape s = RadialMaskShapeFor(c.filter, c.width, c.height);
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(s.areaCount, c.areas);
        EXPECT_EQ(s.centerX[0], c.cx0);
        EXPECT_EQ(s.centerY[0], c.cy0);
        if (c.areas == 2) {
            EXPECT_EQ(s.centerX[1], c.cx1);
            EXPECT_EQ(s.centerY[1], c.cy1);
        }
        EXPECT_EQ(s.radiusX, c.rx);
        EXPECT_EQ(s.radiusY, c.ry);
        EXPECT_EQ(s.blurRadius, c.blur);
    }
    // Filters 11 and 20, just outside 12 to 19, give a shape with no areas.
    EXPECT_EQ(RadialMaskShapeFor(11, 160, 100).areaCount, 0);
    EXPECT_EQ(RadialMaskShapeFor(20, 160, 100).areaCount, 0);
}

TEST(RadialMask, AreasFallOffAndTheSecondIsScreenedOver)
{
    const int w = 160, h = 100;
    std::vector<std::uint8_t> one(std::size_t(w) * h), two(std::size_t(w) * h);
    // Each call writes one byte per pixel: 255 at an area's centre, falling to 0 at and beyond its
    // edge.
    DrawRadialAreas(one.data(), w, h, RadialMaskShapeFor(12, w, h));
    DrawRadialAreas(two.data(), w, h, RadialMaskShapeFor(16, w, h));
    auto at = [w](const std::vector<std::uint8_t>& m, int x, int y) { return int(m[std::size_t(y) * w + x]); };
    EXPECT_EQ(at(one, 80, 50), 255);
    EXPECT_EQ(at(one, 130, 50), 191);  // d = 0.25
    EXPECT_EQ(at(one, 0, 0), 0);       // d > 1
    EXPECT_EQ(at(one, 159, 99), 0);
    EXPECT_EQ(at(two, 53, 33), 255);   // first centre; the second area cannot darken it
    EXPECT_EQ(at(two, 150, 90), 103);  // only inside the second area
    EXPECT_EQ(at(two, 80, 50), 239);   // 189 from the first, screened with 195.6 from the second
    EXPECT_EQ(at(two, 0, 99), 0);
}

TEST(RadialFilter, VignetteTonesTheCornersAndKeepsTheCentre)
{
    RadialEngine engine;
    const int w = 160, h = 100;
    auto rgb = Flat(w, h, 200);
    engine.ApplyRadialFilter(rgb.data(), w, h, 12, nullptr);
    // The toned level for 200, read from the same table the filter uses, is what a corner with
    // mask 0 should get; the test allows up to two levels above it.
    const int toned = BuildRadialToneTables(12)[0][200];
    auto pixel = [&](int x, int y) { return int(rgb[(std::size_t(y) * w + x) * 3]); };
    for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) {
        EXPECT_GE(pixel(x, y), toned);
        EXPECT_LE(pixel(x, y), toned + 2) << x << "," << y;
    }
    // The centre sits under a fully lit mask, so it stays close to its input of 200.
    EXPECT_GE(pixel(80, 50), 198);
    // Values fall from the centre to the edge along the middle row.
    for (int x = 81; x < w; ++x)
        ASSERT_LE(pixel(x, 50), pixel(x - 1, 50)) << x;

    auto strong = Flat(w, h, 200);
    engine.ApplyRadialFilter(strong.data(), w, h, 14, nullptr);
    // Filter 14 has the smaller radii (80 by 50), and the test expects it to darken the average by
    // more than five levels compared with filter 12.
    EXPECT_LT(Mean(strong), Mean(rgb) - 5.0);
}

TEST(RadialFilter, BlendKeepsLitPixelsAndGivesDarkOnesTheCurve)
{
    RadialEngine engine;
    const int w = 10, h = 10;
    auto rgb = Flat(w, h, 0);
    // This first call only builds and caches a 10 by 10 mask for filter 12, so the test can
    // overwrite its first bytes.
    engine.ApplyRadialFilter(rgb.data(), w, h, 12, nullptr);
    ASSERT_NE(engine.m_pRadialMask, nullptr);
    // A mask of known levels; the cache keeps it for the next picture of this size and filter.
    engine.m_pRadialMask[0] = 255;
    engine.m_pRadialMask[1] = 0;
    engine.m_pRadialMask[2] = 128;

    rgb = Flat(w, h, 0);
    // Pixel 0 lies under mask level 255, pixel 1 under 0 and pixel 2 under 128; the rest of the
    // picture is black.
    const std::uint8_t in8[9] = {255, 255, 255, 128, 255, 0, 128, 128, 128};
    const std::uint16_t in16[9] = {65535, 1000, 30000, 1, 65535, 0, 40000, 0, 65535};
    std::vector<std::uint16_t> rgb16(rgb.size(), 0);
    std::copy(in8, in8 + 9, rgb.begin());
    std::copy(in16, in16 + 9, rgb16.begin());
    engine.ApplyRadialFilter(rgb.data(), w, h, 12, rgb16.data());

    // For the third pixel's first 16-bit value: (40000 · 128 + 257 · 57 · 127) / 255 = 6980423 /
    // 255, which truncates to 27374.
    const std::uint8_t out8[9] = {255, 255, 255, 57, 190, 0, 93, 93, 93};
    // Dark: 257 · T[c]. Half lit (128): (v · 128 + 257 · 57 · 127) / 255, truncated.
    const std::uint16_t out16[9] = {65535, 1000, 30000, 14649, 48830, 0, 27374, 7295, 40191};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(rgb[std::size_t(i)], out8[i]) << i;
        EXPECT_EQ(rgb16[std::size_t(i)], out16[i]) << i;
    }
}

TEST(RadialFilter, MaskIsRebuiltForAnotherFilterOrSizeAndFreedByOtherFilters)
{
    RadialEngine engine;
    auto rgb = Ramp(60, 40);
    engine.ApplyRadialFilter(rgb.data(), 60, 40, 16, nullptr);
    ASSERT_NE(engine.m_pRadialMask, nullptr);
    EXPECT_EQ(engine.m_nRadialMaskFilter, 16);
    // Keeps a copy of the filter 16 mask so the next filter's mask can be shown to differ from it.
    const std::vector<std::uint8_t> first(engine.m_pRadialMask.get(), engine.m_pRadialMask.get() + 60 * 40);

    engine.ApplyRadialFilter(rgb.data(), 60, 40, 17, nullptr);
    EXPECT_EQ(engine.m_nRadialMaskFilter, 17);
    std::vector<std::uint8_t> expected(60 * 40);
    // The cached mask must equal a fresh DrawRadialMask of the filter 17 shape, byte for byte.
    DrawRadialMask(expected.data(), 60, 40, RadialMaskShapeFor(17, 60, 40));
    const std::vector<std::uint8_t> second(engine.m_pRadialMask.get(), engine.m_pRadialMask.get() + 60 * 40);
    EXPECT_EQ(second, expected);
    EXPECT_NE(second, first);

    auto wider = Ramp(70, 40);
    // Same filter, wider picture: the cache key changes, so the mask is rebuilt at 70 by 40.
    engine.ApplyRadialFilter(wider.data(), 70, 40, 17, nullptr);
    EXPECT_EQ(engine.m_nRadialMaskWidth, 70);
    EXPECT_EQ(engine.m_nRadialMaskHeight, 40);

    // Filter 0 is not radial; the cache is emptied and every key field goes back to zero.
    engine.ApplyRadialFilter(rgb.data(), 60, 40, 0, nullptr);
    EXPECT_EQ(engine.m_pRadialMask, nullptr);
    EXPECT_EQ(engine.m_nRadialMaskWidth, 0);
    EXPECT_EQ(engine.m_nRadialMaskHeight, 0);
    EXPECT_EQ(engine.m_nRadialMaskFilter, 0);
}

TEST(RadialFilter, PicturesBelowFiveByFiveAreLeftAlone)
{
    struct Size {
        int width, height;
    };
    // In every radial filter, any side below five leaves both pictures untouched and builds no
    // mask.
    for (int filter = 12; filter <= 19; ++filter) {
        for (const Size s : {Size{1, 1}, Size{4, 4}, Size{4, 30}, Size{30, 4}}) {
            RadialEngine engine;
            auto rgb = Ramp(s.width, s.height);
            auto rgb16 = Widen(rgb);
            const auto before = rgb;
            const auto before16 = rgb16;
            engine.ApplyRadialFilter(rgb.data(), s.width, s.height, filter, rgb16.data());
            EXPECT_EQ(rgb, before) << filter << " " << s.width << "x" << s.height;
            EXPECT_EQ(rgb16, before16);
            EXPECT_EQ(engine.m_pRadialMask, nullptr);
        }
        RadialEngine engine;
        auto rgb = Flat(5, 5, 200);
        engine.ApplyRadialFilter(rgb.data(), 5, 5, filter, nullptr);
        // Five by five is the smallest picture that gets changed.
        EXPECT_NE(rgb, Flat(5, 5, 200)) << filter;
        // Called with a null picture; the test only expects it to return.
        engine.ApplyRadialFilter(nullptr, 5, 5, filter, nullptr);
    }
}

TEST(RadialFilter, SameResultForAnyThreadCount)
{
    const int w = 301, h = 203;
    for (int filter = 12; filter <= 19; ++filter) {
        std::vector<std::uint8_t> results[2];
        std::vector<std::uint16_t> results16[2];
        for (int run = 0; run < 2; ++run) {
            // Single-threaded on the first run and four workers on the second; both results must
            // match exactly.
            SetWorkerThreadCount(run == 0 ? 1 : 4);
            RadialEngine engine;
            results[run] = Ramp(w, h);
            results16[run] = Widen(results[run]);
            engine.ApplyRadialFilter(results[run].data(), w, h, filter, results16[run].data());
        }
        // Puts the worker count back to 0 so later tests do not run with the 4 set here.
        SetWorkerThreadCount(0);
        EXPECT_EQ(results[0], results[1]) << filter;
        EXPECT_EQ(results16[0], results16[1]) << filter;
    }
}
