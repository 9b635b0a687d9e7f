/*
 * Tests the sketch filters 22 to 25 through a subclass that exposes the engine's protected steps.
 * The filters are comic, comic hatch, watercolor and pen-and-ink. The pictures are synthetic: flat
 * colours, a gradient with lines and a disc, and small texture BMPs written into a temporary
 * folder. Pen-and-ink reads its texture from m_strPenInkPatternPath, or from the data folder when
 * no path is set. A missing texture makes PatternPixel return white, and the next call retries the
 * load. The checks cover exact levels and cell layouts, scaling with width, the 16-bit copy being
 * the widened 8-bit result, and identical results for any worker count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "TempDir.h"
#include "image/BitmapImage.h"
#include "image/RgbToHls.h"
#include "platform/base/DataFolder.h"
#include "platform/base/Parallel.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/filters/PenInkPattern.h"
#include "tonemap/engine/filters/SketchMath.h"

namespace {

// The filter numbers passed to ApplySketchFilter; any other number leaves the picture alone.
enum : int { COMIC = 22, COMIC_HATCH = 23, WATERCOLOR = 24, PEN_INK = 25 };

// The engine's protected drawing steps, for the tests.
class SketchEngine : public CToneMapEngine {
public:
    // Every test engine starts with m_dRow2 at 1.0; the hatch saturation test lowers it to 0.5.
    SketchEngine() { m_dRow2 = 1.0; }
    using CToneMapEngine::ApplySketchFilter;
    using CToneMapEngine::NormalizeLocalLightness;
    using CToneMapEngine::PatternPixel;
};

using Picture = std::vector<std::uint8_t>;

Picture Flat(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    Picture rgb(std::size_t(width) * height * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        rgb[i] = r, rgb[i + 1] = g, rgb[i + 2] = b;
    return rgb;
}

// A coloured gradient crossed by dark lines and a bright disc: edges, lines and every level.
Picture Drawing(int width, int height)
{
    Picture rgb(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
            // Red rises from 40 to about 239 across the width, blue falls and green also rises
            // downward, so every level is present.
            const int base = 40 + 200 * x / width;
            p[0] = std::uint8_t(base);
            p[1] = std::uint8_t(base * 3 / 4 + 30 * y / height);
            p[2] = std::uint8_t(255 - base);
            const int dx = x - width / 3, dy = y - height / 2;
            // A near-white disc of radius height / 4, centred a third of the way across and half
            // way down.
            if (dx * dx + dy * dy < (height / 4) * (height / 4))
                p[0] = p[1] = p[2] = 250;
            // Diagonal and horizontal near-black lines, one to two pixels wide, give the filters
            // edges to ink.
            if ((x + 2 * y) % 23 < 2 || y % 17 == 0)
                p[0] = p[1] = p[2] = 10;
        }
    return rgb;
}

Picture Apply(SketchEngine& engine, Picture rgb, int width, int height, int filter,
              std::vector<std::uint16_t>* rgb16 = nullptr)
{
    // Filling the 16-bit buffer with 1 marks untouched values, which the last 16-bit test depends
    // on.
    if (rgb16)
        rgb16->assign(rgb.size(), 1);
    engine.ApplySketchFilter(rgb.data(), width, height, filter, rgb16 ? rgb16->data() : nullptr);
    return rgb;
}

const std::uint8_t* At(const Picture& rgb, int width, int x, int y)
{
    // Pointer to the three bytes of pixel (x, y) in an interleaved RGB picture.
    return &rgb[(std::size_t(y) * width + x) * 3];
}

void WriteTexture(const std::string& path, int width, int height, const std::function<int(int, int)>& value)
{
    Picture rgb(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(std::size_t(y) * width + x) * 3 + c] = std::uint8_t(value(x, y));
    // Saves a grey texture as a 24-bit BMP; the test stops if creating or saving fails.
    CBitmapImage image;
    ASSERT_EQ(image.CreateFromRgb24(rgb.data(), width, height), 0);
    ASSERT_EQ(image.Save(path, IMAGE_BMP), 0);
}

// An 8-bit palette BMP of 2 x 1 pixels (palette index 0 and 1, both dark).
std::vector<std::uint8_t> EightBitBmp()
{
    // 54 bytes of headers, a 256-entry palette of four bytes each and one pixel row of 2 bytes
    // padded to 4.
    std::vector<std::uint8_t> b(54 + 1024 + 4, 0);
    auto put32 = [&b](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = std::uint8_t(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put32(2, std::uint32_t(b.size()));
    // Standard BMP fields: pixel data after the palette, a 40-byte info header, 2 by 1 pixels, one
    // plane, 8 bits per pixel, a 4-byte image and 256 palette colours.
    put32(10, 54 + 1024);
    put32(14, 40);
    put32(18, 2);
    put32(22, 1);
    b[26] = 1;
    b[28] = 8;
    put32(34, 4);
    put32(46, 256);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            b[54 + i * 4 + c] = std::uint8_t(i < 2 ? 50 : i);
    // The two pixels use palette indices 0 and 1, both set to the dark grey 50.
    b[54 + 1024 + 1] = 1;
    return b;
}

}  // namespace

TEST(SketchFilter, OtherFiltersLeaveThePictureAlone)
{
    SketchEngine engine;
    const Picture in = Drawing(40, 30);
    // Includes the radial filter 12, the unused 20, 21 and 26, and a negative number.
    for (int filter : {0, 1, 12, 20, 21, 26, -1})
        EXPECT_EQ(Apply(engine, in, 40, 30, filter), in) << filter;
}

// A flat picture has no lines: every filter draws only its repeating level pattern, also on
// pictures of one pixel, one row or one column.
TEST(SketchFilter, FlatPicturesHaveNoInkLinesAtAnySize)
{
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1, 1}, Size{2, 2}, Size{1, 7}, Size{7, 1}, Size{37, 23}})
        for (int filter : {COMIC, COMIC_HATCH, WATERCOLOR, PEN_INK}) {
            SketchEngine engine;
            // The path does not exist, so pen-and-ink draws without a texture.
            engine.m_strPenInkPatternPath = "/nonexistent/pattern1.ptt";
            const Picture out = Apply(engine, Flat(size.width, size.height, 200, 60, 60), size.width, size.height,
                                      filter);
            for (int y = 0; y < size.height; ++y)
                for (int x = 0; x < size.width; ++x)
                    for (int c = 0; c < 3; ++c)
                        ASSERT_EQ(At(out, size.width, x, y)[c], At(out, size.width, x % 4, y % 4)[c])
                            << filter << " " << size.width << "x" << size.height << " at " << x << "," << y;
        }
}

TEST(SketchFilter, FlatComicIsOneLevelOnTheHalftoneCells)
{
    SketchEngine engine;
    const int width = 40, height = 30;
    // Lightness 130 is the middle level: own hue (lightness 128) on the checkerboard's 0 and 3
    // cells, white on the others.
    const Picture out = Apply(engine, Flat(width, height, 200, 60, 60), width, height, COMIC);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = At(out, width, x, y);
            const bool hue = (x + y) % 2 == 0;
            // 209, 47, 47 is what HslToRgb255 gives for hue 0, saturation 163 and lightness 128.
            ASSERT_EQ(p[0], hue ? 209 : 255) << x << "," << y;
            ASSERT_EQ(p[1], hue ? 47 : 255) << x << "," << y;
            ASSERT_EQ(p[2], hue ? 47 : 255) << x << "," << y;
        }
    // A bright flat picture is all white, a dark one all in its own hue at lightness 64.
    const Picture white = Apply(engine, Flat(8, 8, 240, 220, 200), 8, 8, COMIC);
    EXPECT_EQ(white, Flat(8, 8, 255, 255, 255));
    const Picture dark = Apply(engine, Flat(8, 8, 20, 40, 60), 8, 8, COMIC);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(RgbLightness(At(dark, 8, x, y)[0], At(dark, 8, x, y)[1], At(dark, 8, x, y)[2]), 64);
}

// From 1100 pixels on, cells and texture grow with the picture: 2200 pixels make cells of 4
// and texture pixels of 3.
TEST(SketchFilter, PatternsScaleWithTheWidth)
{
    const int width = 2200, height = 8;
    SketchEngine comic;
    const Picture cells = Apply(comic, Flat(width, height, 100, 100, 100), width, height, COMIC);
    const std::uint8_t* hueColour = At(cells, width, 0, 0);
    ASSERT_NE(RgbLightness(hueColour[0], hueColour[1], hueColour[2]), 255);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 16; ++x) {
            // Cells are 4 pixels here; a pixel gets the hue when its cell index is 0 or 3, e.g.
            // (5, 6) gives 1 + 2 = 3.
            const bool hue = ((x / 4) % 2 + 2 * ((y / 4) % 2)) % 3 == 0;
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(At(cells, width, x, y)[c], hue ? hueColour[c] : 255) << x << "," << y;
        }

    TempDir dir;
    SketchEngine pen;
    pen.m_strPenInkPatternPath = dir.File("stripe.bmp");
    WriteTexture(pen.m_strPenInkPatternPath, 8, 1, [](int x, int) { return x == 0 ? 100 : 255; });
    // Lightness 150: the light level, drawn with the texture as it stands.
    const Picture drawn = Apply(pen, Flat(width, height, 150, 150, 150), width, height, PEN_INK);
    for (int x = 0; x < 60; ++x)
        ASSERT_EQ(At(drawn, width, x, 5)[0], (x / 3) % 8 == 0 ? 100 : 255) << x;
}

TEST(SketchFilter, ComicHatchSaturationIgnoresThePixelsOwn)
{
    auto saturationAtOrigin = [](int filter, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        SketchEngine engine;
        engine.m_dRow2 = 0.5;
        const Picture out = Apply(engine, Flat(16, 16, r, g, b), 16, 16, filter);
        int h = out[0], s = out[1], l = out[2];
        // Converts in place, so the second variable ends up as the saturation.
        RgbToHsl255(h, s, l);
        return s;
    };
    // The hatch's ink cell at (0, 0): saturation 160 * 0.5 for a grey and a vivid picture.
    EXPECT_NEAR(saturationAtOrigin(COMIC_HATCH, 120, 120, 120), 80, 3);
    EXPECT_NEAR(saturationAtOrigin(COMIC_HATCH, 200, 40, 90), 80, 3);
    // Watercolor keeps a share of the pixel's own.
    EXPECT_GT(saturationAtOrigin(WATERCOLOR, 200, 40, 90) - saturationAtOrigin(WATERCOLOR, 120, 120, 120), 20);
}

TEST(SketchFilter, DarkLinesAreInked)
{
    const int width = 120, height = 90;
    Picture in = Flat(width, height, 220, 210, 200);
    for (int x = 0; x < width; ++x)
        for (int y = 44; y < 46; ++y)
            for (int c = 0; c < 3; ++c)
                in[(std::size_t(y) * width + x) * 3 + c] = 20;
    for (int filter : {COMIC, COMIC_HATCH, WATERCOLOR, PEN_INK}) {
        SketchEngine engine;
        engine.m_strPenInkPatternPath = "/nonexistent/pattern1.ptt";
        const Picture out = Apply(engine, in, width, height, filter);
        const std::uint8_t* line = At(out, width, 60, 44);
        // On the band every filter must be dark in all three channels; row 10 must stay light.
        EXPECT_LT(std::max({line[0], line[1], line[2]}), 60) << filter;
        const std::uint8_t* far = At(out, width, 60, 10);
        EXPECT_GT(RgbLightness(far[0], far[1], far[2]), 180) << filter;
    }
}

TEST(SketchFilter, PenInkWithoutTextureDrawsOnlyBlackAndInkAndRetriesTheFile)
{
    const int width = 90, height = 70;
    const Picture in = Drawing(width, height);
    TempDir dir;
    SketchEngine engine;
    engine.m_strPenInkPatternPath = dir.File("pattern1.ptt");

    const Picture missing = Apply(engine, in, width, height, PEN_INK);
    std::set<int> values;
    // Without a texture every pixel is a grey, and the values must include both pure black and
    // pure white.
    for (std::size_t i = 0; i < missing.size(); i += 3) {
        ASSERT_EQ(missing[i], missing[i + 1]);
        ASSERT_EQ(missing[i], missing[i + 2]);
        values.insert(missing[i]);
    }
    EXPECT_TRUE(values.count(0));
    EXPECT_TRUE(values.count(255));
    EXPECT_EQ(engine.PatternPixel(3, 4), 255);

    // A white texture draws the same as none.
    WriteTexture(engine.m_strPenInkPatternPath, 5, 3, [](int, int) { return 255; });
    // Writing the file now must not change the result, because an all-white texture draws like
    // none.
    EXPECT_EQ(Apply(engine, in, width, height, PEN_INK), missing);

    // The file was missing on the first call, so the next call loads it.
    SketchEngine late;
    late.m_strPenInkPatternPath = dir.File("late.ptt");
    EXPECT_EQ(Apply(late, in, width, height, PEN_INK), missing);
    WriteTexture(late.m_strPenInkPatternPath, 3, 2, [](int x, int y) { return 40 + 10 * x + 50 * y; });
    // The file appeared after the first call, so this call loads it and the output changes.
    const Picture drawn = Apply(late, in, width, height, PEN_INK);
    EXPECT_NE(drawn, missing);
    EXPECT_EQ(late.PatternPixel(4, 3), 40 + 10 + 50);  // wrapped to (1, 1)
    EXPECT_EQ(late.PatternPixel(-1, 0), 40 + 20);      // wrapped to (2, 0)
}

TEST(SketchFilter, TexturesThatAreNot24BitBmpCountAsMissing)
{
    const int width = 50, height = 40;
    const Picture in = Drawing(width, height);
    SketchEngine none;
    none.m_strPenInkPatternPath = "/nonexistent/pattern1.ptt";
    const Picture missing = Apply(none, in, width, height, PEN_INK);

    TempDir dir;
    WriteFileBytes(dir.File("eight.bmp"), EightBitBmp());
    WriteFileText(dir.File("text.bmp"), "BM not really a bitmap");
    CBitmapImage png;
    const Picture dark = Flat(4, 4, 30, 30, 30);
    ASSERT_EQ(png.CreateFromRgb24(dark.data(), 4, 4), 0);
    ASSERT_EQ(png.Save(dir.File("dark.png"), IMAGE_PNG), 0);
    // An 8-bit palette BMP, a text file named .bmp and a PNG each count as missing, so the drawing
    // matches the no-texture one.
    for (const char* name : {"eight.bmp", "text.bmp", "dark.png"}) {
        SketchEngine engine;
        engine.m_strPenInkPatternPath = dir.File(name);
        EXPECT_EQ(Apply(engine, in, width, height, PEN_INK), missing) << name;
        EXPECT_EQ(engine.PatternPixel(0, 0), 255) << name;
    }
}

// Without a path the texture comes from the program's data folder: the shipped one.
TEST(SketchFilter, PenInkReadsTheShippedTextureFromTheDataFolder)
{
    // The same texture the engine loads when m_strPenInkPatternPath is empty.
    const PenInkPattern pattern = MakePenInkPattern();
    SketchEngine engine;
    const int width = 300, height = 260;
    const Picture drawn = Apply(engine, Flat(width, height, 150, 150, 150), width, height, PEN_INK);
    for (int y = 0; y < height; y += 7)
        for (int x = 0; x < width; x += 3) {
            const int t = pattern.rgb[(std::size_t(y % pattern.height) * pattern.width + x % pattern.width) * 3];
            // Texture levels below 200 are drawn as they are; 200 and above come out white.
            ASSERT_EQ(At(drawn, width, x, y)[0], t < 200 ? t : 255) << x << "," << y;
        }
}

TEST(SketchFilter, SixteenBitResultIsTheEightBitOneWidened)
{
    const int width = 60, height = 45;
    const Picture in = Drawing(width, height);
    for (int filter : {COMIC, COMIC_HATCH, WATERCOLOR, PEN_INK}) {
        SketchEngine engine;
        engine.m_strPenInkPatternPath = "/nonexistent/pattern1.ptt";
        std::vector<std::uint16_t> rgb16;
        const Picture out = Apply(engine, in, width, height, filter, &rgb16);
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(rgb16[i], out[i] * 257) << filter << " at " << i;
    }
    // Other filters leave the 16-bit picture alone.
    SketchEngine engine;
    std::vector<std::uint16_t> rgb16;
    Apply(engine, in, width, height, 12, &rgb16);
    // Filter 12 is not a sketch filter, so the 1s written by Apply survive.
    EXPECT_EQ(rgb16, std::vector<std::uint16_t>(in.size(), 1));
}

TEST(SketchFilter, SameResultOnOneAndManyThreads)
{
    const int width = 420, height = 260;  // large enough to split across threads
    const Picture in = Drawing(width, height);
    for (int filter : {COMIC, COMIC_HATCH, WATERCOLOR, PEN_INK}) {
        auto render = [&](int threads) {
            SetWorkerThreadCount(threads);
            SketchEngine engine;
            return Apply(engine, in, width, height, filter);
        };
        const Picture one = render(1);
        const Picture many = render(5);
        // Resets the worker count to 0 so later tests do not inherit the 5.
        SetWorkerThreadCount(0);
        EXPECT_EQ(one, many) << filter;
    }
}

TEST(NormalizeLocalLightness, DarkLinesGoBlackAndOpenAreasWhite)
{
    const int width = 80, height = 60;
    for (int channels : {1, 3}) {
        // A flat plane of 160 with a full-width dark row at y = 30, tested with one and with three
        // channels.
        std::vector<std::uint8_t> plane(std::size_t(width) * height * channels, 160);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                plane[(std::size_t(30) * width + x) * channels + c] = 30;
        SketchEngine engine;
        engine.NormalizeLocalLightness(plane.data(), width, height, channels, 5.0, 0.9, 0.2, 0.9, 0.75);
        for (int c = 0; c < channels; ++c) {
            // The dark row becomes 0 and an open row far from it becomes 255.
            EXPECT_EQ(plane[(std::size_t(30) * width + 40) * channels + c], 0) << channels;
            EXPECT_EQ(plane[(std::size_t(5) * width + 40) * channels + c], 255) << channels;
        }
    }
    // A picture too dark to have surroundings goes black.
    std::vector<std::uint8_t> dark(20 * 10, 2);
    SketchEngine engine;
    engine.NormalizeLocalLightness(dark.data(), 20, 10, 1, 5.0, 0.9, 0.2, 0.9, 0.75);
    EXPECT_EQ(dark, std::vector<std::uint8_t>(20 * 10, 0));
}
