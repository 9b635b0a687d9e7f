/*
 * Tests the byte-scale colour and statistics helpers that the sketch filters are built on. These
 * cover HSL conversion both ways, lightness, the width scale, clamped adds into rows, ratio
 * percentiles of data over reference and edge-clamped row copies. RgbToHsl255 and HslToRgb255 work
 * in place on three ints. Most cases give exact expected numbers, and the round trip is held to a
 * small error bound.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "tonemap/engine/filters/SketchMath.h"
#include "tonemap/engine/finishing/FinishingMath.h"

namespace {

struct Hsl {
    int h, s, l;
};

// Reuses r, g and b as hue, saturation and lightness after the in-place conversion.
Hsl ToHsl(int r, int g, int b)
{
    RgbToHsl255(r, g, b);
    return {r, g, b};
}

struct Ratios {
    std::vector<std::uint8_t> data, ref;
    // Stores one data and reference byte pair; a pair's ratio is data divided by reference.
    void Add(int d, int r)
    {
        data.push_back(std::uint8_t(d));
        ref.push_back(std::uint8_t(r));
    }
};

}  // namespace

TEST(SketchMath, RgbToHslOnTheByteScale)
{
    struct Case {
        int r, g, b;
        Hsl hsl;
    };
    // The hue scale is 0 to 255 around the circle, so green is 85 and blue 170.
    const Case cases[] = {
        {100, 100, 100, {0, 0, 100}},  // grey: no hue, no saturation
        {255, 0, 0, {0, 255, 128}},    // lightness 127.5 is dark: full saturation
        {0, 255, 0, {85, 255, 128}},
        {0, 0, 255, {170, 255, 128}},
        {255, 0, 128, {234, 255, 128}},  // negative hue wraps by 255
        {255, 200, 200, {0, 250, 228}},  // light colours divide by 511 - max - min
        {10, 20, 30, {149, 128, 20}},
        {0, 0, 0, {0, 0, 0}},
        {255, 255, 255, {0, 0, 255}},
    };
    for (const Case& c : cases) {
        const Hsl got = ToHsl(c.r, c.g, c.b);
        EXPECT_EQ(got.h, c.hsl.h) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(got.s, c.hsl.s) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(got.l, c.hsl.l) << c.r << "," << c.g << "," << c.b;
    }
}

TEST(SketchMath, HslToRgbOnTheByteScale)
{
    struct Case {
        int h, s, l;
        int r, g, b;
    };
    const Case cases[] = {
        {0, 0, 77, 77, 77, 77},          // no saturation: grey at the lightness
        {0, 255, 128, 255, 1, 1},        // p = 128 / 127.5 - 1 rounds to 1
        {85, 255, 64, 0, 128, 0},        // dark: q = L * (255 + S) / 65025
        {0, 163, 128, 209, 47, 47},
        {250, 100, 200, 222, 178, 184},  // hue + 85 wraps once
    };
    for (const Case& c : cases) {
        int h = c.h, s = c.s, l = c.l;
        HslToRgb255(h, s, l);
        EXPECT_EQ(h, c.r) << c.h << "," << c.s << "," << c.l;
        EXPECT_EQ(s, c.g) << c.h << "," << c.s << "," << c.l;
        EXPECT_EQ(l, c.b) << c.h << "," << c.s << "," << c.l;
    }
    // Saturations beyond the scale saturate instead of wrapping.
    EXPECT_EQ(HslHueValue255(-0.2, 1.3, 100.0), 255);
    EXPECT_EQ(HslHueValue255(-0.2, 1.3, 200.0), 0);
}

TEST(SketchMath, HslRoundTripKeepsColours)
{
    int worst = 0;
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) {
                int x = r, y = g, z = b;
                RgbToHsl255(x, y, z);
                HslToRgb255(x, y, z);
                worst = std::max({worst, std::abs(x - r), std::abs(y - g), std::abs(z - b)});
            }
    EXPECT_LE(worst, 4);  // hue, saturation and lightness each rounded to a byte
}

TEST(SketchMath, LightnessScaleAndClamps)
{
    EXPECT_EQ(RgbLightness(10, 200, 11), 105);  // (200 + 10) / 2 = 105
    EXPECT_EQ(RgbLightness(0, 0, 1), 1);        // 0.5 rounds up
    // The cases match the width divided by 550, rounded down, with 1 as the lowest value (2200 /
    // 550 = 4, and 0 gives 1).
    EXPECT_EQ(SketchScale(1099), 1);
    EXPECT_EQ(SketchScale(1100), 2);
    EXPECT_EQ(SketchScale(2200), 4);
    EXPECT_EQ(SketchScale(0), 1);

    const double a[] = {-5.0, 100.7, 300.0, 0.0, 254.9, 10.0};
    const double b[] = {2.0, 0.2, 0.0, 0.0, 0.0, 5.0};
    std::uint8_t row[12] = {};
    // Sums are clamped to 0 to 255 and truncated: 100.9 becomes 100, 254.9 becomes 254 and 300
    // becomes 255. The 2 puts the six results two bytes apart.
    AddClampRow(a, b, row, 2, 6);
    EXPECT_EQ(std::vector<int>(row, row + 12), (std::vector<int>{0, 0, 100, 0, 255, 0, 0, 0, 254, 0, 15, 0}));
    std::uint8_t light[2] = {};
    AddClampLightness(a, b, light, 1, 3, 2);  // (0, 100, 255) and (0, 254, 15)
    // Lightness is (max + min) / 2 rounded: 255 / 2 = 127.5 gives 128, and 254 / 2 gives 127.
    EXPECT_EQ(light[0], 128);
    EXPECT_EQ(light[1], 127);
}

TEST(SketchMath, RatioPercentile1000OnEachSide)
{
    Ratios r;
    for (int d : {20, 40, 60, 80, 180, 200})  // ratios 0.1 .. 1.0 of 200
        r.Add(d, 200);
    r.Add(150, 100);
    r.Add(250, 100);  // 2.5: beyond every bin
    r.Add(50, 0);     // no surroundings: never counted
    const std::size_t n = r.data.size();
    // Below 0.75: 0.1, 0.2, 0.3, 0.4; the share first exceeds one half at 0.3.
    EXPECT_DOUBLE_EQ(RatioPercentile1000(r.data.data(), r.ref.data(), n, 0.5, true, 0.75), 0.75 - 0.3);
    // From 0.75 up to 2: 0.9, 1.0, 1.5.
    EXPECT_DOUBLE_EQ(RatioPercentile1000(r.data.data(), r.ref.data(), n, 0.5, false, 0.75), 1.0 - 0.75);
    // A ratio equal to x belongs above it.
    Ratios edge;
    edge.Add(150, 200);
    // 150 / 200 is exactly 0.75, so only the side above x holds it.
    EXPECT_DOUBLE_EQ(RatioPercentile1000(edge.data.data(), edge.ref.data(), 1, 0.5, false, 0.75), 0.0);
    EXPECT_DOUBLE_EQ(RatioPercentile1000(edge.data.data(), edge.ref.data(), 1, 0.5, true, 0.75), 1.0);

    struct Fallback {
        double fraction;
        bool below;
        double expected;
    };
    // Fraction 0 gives the "nothing counted" answers; a fraction never exceeded the others.
    for (const Fallback f : {Fallback{0.0, true, 1.0}, Fallback{0.0, false, 0.0}, Fallback{1.0, true, 0.0},
                             Fallback{1.0, false, 1.0}})
        EXPECT_DOUBLE_EQ(RatioPercentile1000(r.data.data(), r.ref.data(), n, f.fraction, f.below, 0.75), f.expected)
            << f.fraction << " " << f.below;
    Ratios none;
    none.Add(90, 0);
    none.Add(200, 100);
    // A zero reference and a ratio of 2 both go uncounted, giving the same answers as fraction 0.
    EXPECT_DOUBLE_EQ(RatioPercentile1000(none.data.data(), none.ref.data(), 2, 0.5, true, 0.75), 1.0);
    EXPECT_DOUBLE_EQ(RatioPercentile1000(none.data.data(), none.ref.data(), 2, 0.5, false, 0.75), 0.0);
    // An empty input with null pointers gives the "nothing counted" answer.
    EXPECT_DOUBLE_EQ(RatioPercentile1000(nullptr, nullptr, 0, 0.5, true, 0.75), 1.0);
}

TEST(SketchMath, RatioPercentile100BelowOne)
{
    Ratios r;
    for (int d : {20, 100, 100, 180, 200})  // 0.1, 0.5, 0.5, 0.9 and 1.0 (not counted)
        r.Add(d, 200);
    // 240 / 200 = 1.2 is above one and the zero reference counts for nothing, so only 0.1, 0.5,
    // 0.5 and 0.9 are used.
    r.Add(240, 200);
    r.Add(7, 0);
    const std::size_t n = r.data.size();
    EXPECT_DOUBLE_EQ(RatioPercentile100(r.data.data(), r.ref.data(), n, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(RatioPercentile100(r.data.data(), r.ref.data(), n, 0.2), 0.9);
    EXPECT_DOUBLE_EQ(RatioPercentile100(r.data.data(), r.ref.data(), n, 0.0), 1.0);
    EXPECT_DOUBLE_EQ(RatioPercentile100(r.data.data(), r.ref.data(), n, 1.0), 0.0);
    // The last three pairs have ratios 1.0, 1.2 and no reference, so nothing lies below one.
    EXPECT_DOUBLE_EQ(RatioPercentile100(r.data.data() + 4, r.ref.data() + 4, 3, 0.5), 1.0);  // none below 1
}

TEST(SketchMath, CopyRowClampedTakesTheLastColumnBeyondTheEdge)
{
    const std::uint8_t rgb[] = {1, 2, 3, 4, 5, 6,  // row 0
                                7, 8, 9, 10, 11, 12};
    double line[6] = {};
    // Column 5 is past the two-pixel width, so the last column's values, 4, 5, 6 and then 10, 11,
    // 12, fill the line.
    CopyRowClamped(rgb, line, 5, 0, 2, 2);
    EXPECT_EQ(std::vector<double>(line, line + 6), (std::vector<double>{4, 5, 6, 10, 11, 12}));
    CopyRowClamped(rgb, line, 0, 1, 2, 2);
    EXPECT_EQ(std::vector<double>(line, line + 3), (std::vector<double>{7, 8, 9}));
}

TEST(SketchMath, WidenTo16MakesWhite65535)
{
    const std::uint8_t v8[] = {0, 1, 128, 255};
    std::uint16_t v16[4] = {};
    // Widening multiplies by 257: 128 gives 32896 and 255 gives 65535.
    WidenTo16(v8, v16, 4);
    EXPECT_EQ(std::vector<int>(v16, v16 + 4), (std::vector<int>{0, 257, 32896, 65535}));
}
