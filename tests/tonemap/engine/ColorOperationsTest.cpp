/*
 * Tests the per-pixel colour step of CToneMapEngine by running one RGB triple through
 * ApplyColorOperations with chosen switches, filter index, kelvin index and pixel position. It
 * also checks the static vivid function and the filter name table. Tests that need an engine build
 * a fresh one and set its public curves and fields before calling, because the call reads them as
 * they stand.
 */
#include <gtest/gtest.h>

#include "tonemap/engine/ToneMapEngine.h"

namespace {

struct Rgb {
    float r, g, b;
};

// The channels are passed by address so the engine edits the copy in place, and the edited copy is
// returned. Height is fixed at 100, so only x, y and width change the position-dependent filters.
Rgb Apply(CToneMapEngine& engine, Rgb c, int filter, bool curves = false, bool equalizer = false,
          bool hueShift = false, int kelvin = 0, int x = 0, int y = 0, int width = 100)
{
    engine.ApplyColorOperations(&c.r, &c.g, &c.b, curves, equalizer, hueShift, filter, kelvin, x, y, width, 100);
    return c;
}

// Replaces the curve's points with a flat line at 1.0, the top of the curve, then rebuilds its
// lookup table from those points.
void RaiseCurve(CCurveTable& curve)
{
    curve.ClearPoints();
    curve.AddPoint(0.0, 1.0);
    curve.AddPoint(1.0, 1.0);
    curve.BuildLut();
}

}  // namespace

TEST(ColorOperations, GreysKeepTheirColourUnderEqualizerAndHueShift)
{
    CToneMapEngine engine;
    RaiseCurve(engine.m_curveEqualizer);
    RaiseCurve(engine.m_curveHueShift);
    engine.m_nEqualizerRange = 2;
    // A grey has no saturation or hue to scale, so the raised equalizer and hue-shift curves leave
    // all three channels exactly at 128.
    const Rgb grey = Apply(engine, {128, 128, 128}, 0, false, true, true);
    EXPECT_EQ(grey.r, 128.0f);
    EXPECT_EQ(grey.g, 128.0f);
    EXPECT_EQ(grey.b, 128.0f);
    // The same raised equalizer, with range 2 and no hue shift, pushes a warm pixel's red-blue gap
    // past 50 from its original 50.
    const Rgb coloured = Apply(engine, {150, 120, 100}, 0, false, true, false);
    EXPECT_GT(coloured.r - coloured.b, 50.0f);  // saturation raised to the limit
}

TEST(ColorOperations, MidLineCurvesChangeNothingVisible)
{
    CToneMapEngine engine;
    // Only the HLS round trip's rounding terms move the colour.
    const Rgb c = Apply(engine, {150, 120, 100}, 0, false, true, true);
    EXPECT_NEAR(c.r, 150.0f, 2.0f);
    EXPECT_NEAR(c.g, 120.0f, 2.0f);
    EXPECT_NEAR(c.b, 100.0f, 2.0f);
}

TEST(ColorOperations, GreyFilters)
{
    CToneMapEngine engine;
    struct Case {
        int filter;
        Rgb in;
        Rgb out;
    };
    // Each case is filter index, input and expected output, compared within 2e-3. Filter 1 on grey
    // 100 adds only 0.001 per channel.
    const Case cases[] = {
        {8, {255, 255, 255}, {255, 255, 225}},  // sepia on white
        {1, {100, 100, 100}, {100.001f, 100.001f, 100.001f}},
        {3, {0, 0, 250}, {0, 0, 0}},            // hard light: a negative grey becomes 0
        {2, {10, 10, 200}, {0, 0, 0}},          // heavy sky
        {26, {10, 20, 30}, {10, 20, 30}},       // beyond the table: "Color"
        {12, {10, 20, 30}, {10, 20, 30}},       // radial filters act on the whole picture later
    };
    for (const Case& c : cases) {
        const Rgb out = Apply(engine, c.in, c.filter);
        EXPECT_NEAR(out.r, c.out.r, 2e-3f) << c.filter;
        EXPECT_NEAR(out.g, c.out.g, 2e-3f) << c.filter;
        EXPECT_NEAR(out.b, c.out.b, 2e-3f) << c.filter;
    }
    // Hard light truncates the subtracted amount: 1.6 * (100 - 99.5) = 0.8 -> 0.
    const Rgb hard = Apply(engine, {99, 100, 100}, 3);
    // The expected red is the plain luminance 0.3*99 + 0.59*100 + 0.11*100 = 99.7, plus the same
    // 0.001 that filter 1 adds.
    EXPECT_NEAR(hard.r, 0.3f * 99 + 0.59f * 100 + 0.11f * 100 + 0.001f, 1e-3f);
}

TEST(ColorOperations, FiltersWaitForColourMatchingWhenItIsOn)
{
    CToneMapEngine engine;
    // With colour matching on, filters 1, 4 and 8 leave red and blue exactly as given in this
    // step.
    engine.m_bColorMatch = 1;
    for (int filter : {1, 4, 8}) {
        const Rgb out = Apply(engine, {200, 100, 50}, filter);
        EXPECT_EQ(out.r, 200.0f) << filter;
        EXPECT_EQ(out.b, 50.0f) << filter;
    }
}

TEST(ColorOperations, MangaCheckerboardOnMidtones)
{
    CToneMapEngine engine;
    // With m_dRow2 at 1.0, filter 21 turns a mid grey into a checkerboard: white at (0,0) and
    // black at the neighbouring (1,0).
    engine.m_dRow2 = 1.0;
    const Rgb white = Apply(engine, {128, 128, 128}, 21, false, false, false, 0, 0, 0);
    const Rgb black = Apply(engine, {128, 128, 128}, 21, false, false, false, 0, 1, 0);
    EXPECT_EQ(white.r, 255.0f);
    EXPECT_EQ(black.r, 0.0f);
    const Rgb dark = Apply(engine, {20, 20, 20}, 20);
    EXPECT_EQ(dark.g, 0.0f);
    // Cells grow with the picture: 1100 pixels wide gives cells of 2.
    const Rgb cell = Apply(engine, {128, 128, 128}, 21, false, false, false, 0, 1, 0, 1100);
    EXPECT_EQ(cell.r, 255.0f);
}

TEST(ColorOperations, KelvinIndexZeroLeavesColours)
{
    CToneMapEngine engine;
    // Kelvin index 0 leaves white untouched, while index 1 lowers blue from 255 to 120.
    const Rgb same = Apply(engine, {255, 255, 255}, 0, false, false, false, 0);
    EXPECT_EQ(same.b, 255.0f);
    const Rgb warm = Apply(engine, {255, 255, 255}, 0, false, false, false, 1);
    EXPECT_EQ(warm.b, 120.0f);
}

TEST(ColorOperations, HyperbolicVividKeepsBlackAndGrey)
{
    float r = 0, g = 0, b = 0;
    // ApplyVividColors is static and needs no engine. Black stays 0 and a grey keeps its value,
    // while 0.8/0.4/0.2 keeps its top channel and lowers the middle one.
    CToneMapEngine::ApplyVividColors(0.5f, &r, &g, &b);
    EXPECT_EQ(r + g + b, 0.0f);
    r = g = b = 0.5f;
    CToneMapEngine::ApplyVividColors(0.5f, &r, &g, &b);
    EXPECT_FLOAT_EQ(g, 0.5f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    r = 0.8f, g = 0.4f, b = 0.2f;
    CToneMapEngine::ApplyVividColors(0.5f, &r, &g, &b);
    EXPECT_FLOAT_EQ(r, 0.8f);
    EXPECT_LT(g, 0.4f);
}

TEST(ColorOperations, FilterNamesAndIndicesBeyondTheTable)
{
    // Indices outside the table, here 26 and -1, fall back to the name of index 0.
    EXPECT_STREQ(FilterName(0), "Color");
    EXPECT_STREQ(FilterName(25), "Pen && Ink");
    EXPECT_STREQ(FilterName(26), "Color");
    EXPECT_STREQ(FilterName(-1), "Color");
    EXPECT_EQ(NormalizedFilter(21), 21);
}
