#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "image/HdrImage.h"
#include "image/SourceExposure.h"
#include "platform/base/MessageBox.h"
#include "platform/base/Parallel.h"
#include "platform/base/ProgressHost.h"
#include "platform/base/ProgressPulse.h"

namespace {

using Radiance = std::function<void(int x, int y, float rgb[3])>;

// The inverse of the merge's normal camera response R[i] = (i / n)^1.7 + 0.0001.
int CameraLevel(float radiance, int levels)
{
    const double linear = std::max(0.0, double(radiance) - 0.0001);
    const double level = std::round(levels * std::pow(linear, 1.0 / 1.7));
    return int(std::clamp(level, 0.0, double(levels - 1)));
}

std::unique_ptr<SourceExposure> Bracket(int width, int height, float ev, bool sixteenBit, const Radiance& scene)
{
    auto s = std::make_unique<SourceExposure>();
    s->width = width;
    s->height = height;
    s->ev = ev;
    s->factor = std::pow(2.0f, ev);
    s->is16Bit = sixteenBit;
    const std::size_t values = std::size_t(width) * height * 3;
    if (sixteenBit)
        s->pixels16.resize(values);
    else
        s->pixels8.resize(values);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float rgb[3];
            scene(x, y, rgb);
            for (int c = 0; c < 3; ++c) {
                const std::size_t i = (std::size_t(y) * width + x) * 3 + c;
                if (sixteenBit)
                    s->pixels16[i] = std::uint16_t(CameraLevel(rgb[c] * s->factor, 65536));
                else
                    s->pixels8[i] = std::uint8_t(CameraLevel(rgb[c] * s->factor, 256));
            }
        }
    return s;
}

std::unique_ptr<SourceExposure> Flat8(int width, int height, float factor, std::uint8_t value)
{
    auto s = std::make_unique<SourceExposure>();
    s->width = width;
    s->height = height;
    s->factor = factor;
    s->pixels8.assign(std::size_t(width) * height * 3, value);
    return s;
}

// Radiance of an output pixel on the sources' scale (the merge divides by 179).
void Decode(const CHdrImage& image, int x, int y, float rgb[3])
{
    const std::uint8_t* p = image.GetData() + (std::size_t(y) * image.GetWidth() + x) * 4;
    for (int c = 0; c < 3; ++c)
        rgb[c] = p[3] ? float(p[c] * image.DecodeScale(p[3]) * 179.0) : 0.0f;
}

// A scene over four decades with a tint that differs per channel and per row.
void Scene(int x, int y, float rgb[3])
{
    const float base = 0.002f * std::pow(10.0f, x / 24.0f);
    rgb[0] = base;
    rgb[1] = base * (0.8f + 0.05f * (y % 4));
    rgb[2] = base * 0.7f;
}

class RecordingMessages {
public:
    RecordingMessages()
    {
        m_previous = SetMessageBoxHandler([this](const std::string& text, unsigned) {
            texts.push_back(text);
            return int(IDOK);
        });
    }
    ~RecordingMessages() { SetMessageBoxHandler(m_previous); }
    std::vector<std::string> texts;

private:
    MessageBoxHandler m_previous;
};

class CancellingHost : public NullProgressHost {
public:
    bool CheckCancel() override { return true; }
};

// The merge gives a pixel's channels one common weight, so a source in which some channels
// are black while others are not pulls the black ones off, and a channel clipped in every
// source takes the darkest one's value; such pixels are not well exposed in the sense of the
// merge.
bool WellExposed(const SourceExposureList& list, int x, int y)
{
    for (const auto& s : list) {
        const std::size_t i = (std::size_t(y) * s->width + x) * 3;
        int clipped = 0, black = 0;
        for (int c = 0; c < 3; ++c) {
            const int v = s->is16Bit ? s->pixels16[i + c] : s->pixels8[i + c] * 257;
            clipped += v == 65535;
            black += v == 0;
        }
        if ((clipped != 0 && clipped != 3) || (black != 0 && black != 3))
            return false;
    }
    return true;
}

SourceExposureList Brackets(bool sixteenBit, int width = 96, int height = 8)
{
    SourceExposureList list;
    for (float ev : {-4.0f, -2.0f, 0.0f, 2.0f, 4.0f})
        list.push_back(Bracket(width, height, ev, sixteenBit, Scene));
    return list;
}

std::vector<std::uint8_t> Pixels(const CHdrImage& image)
{
    return std::vector<std::uint8_t>(image.GetData(), image.GetData() + image.GetPixelCount() * 4);
}

}  // namespace

// Brackets of a known scene through the normal camera curve merge back to that scene.
TEST(MergeExposures, RecoversTheSceneRadianceForEveryWeighting)
{
    for (bool sixteenBit : {false, true}) {
        const SourceExposureList list = Brackets(sixteenBit);
        for (int weighting : {0, 1}) {
            CHdrImage image;
            ASSERT_EQ(1, image.MergeExposures(&list, nullptr, weighting, nullptr, 0, nullptr));
            ASSERT_EQ(96, image.GetWidth());
            int checked = 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 96; ++x) {
                    if (!WellExposed(list, x, y))
                        continue;
                    ++checked;
                    float want[3], got[3];
                    Scene(x, y, want);
                    Decode(image, x, y, got);
                    for (int c = 0; c < 3; ++c)
                        EXPECT_NEAR(got[c], want[c], 0.04f * want[c])
                            << "16-bit " << sixteenBit << " weighting " << weighting << " at " << x << "," << y;
                }
            EXPECT_GT(checked, 96 * 8 / 2);
        }
    }
}

// Rows merge alone: neither the thread count nor where the bands of a waiting window fall
// (0: one pass) shows in the picture.
TEST(MergeExposures, ResultDoesNotDependOnTheThreadCountOrTheBands)
{
    const SourceExposureList list = Brackets(false, 301, 257);
    CHdrImage single;
    SetWorkerThreadCount(1);
    ASSERT_EQ(1, single.MergeExposures(&list, nullptr, 1, nullptr, 0, nullptr));
    const struct {
        int threads;
        int bandRows;
    } cases[] = {{7, 0}, {1, 1}, {7, 3}, {3, 130}};
    for (const auto& c : cases) {
        NullProgressHost window;
        CProgressPulseScope pulse(window);
        SetWorkerThreadCount(c.threads);
        SetPulseBandLengthForTests(c.bandRows);
        CHdrImage many;
        ASSERT_EQ(1, many.MergeExposures(&list, nullptr, 1, nullptr, 0, nullptr));
        SetPulseBandLengthForTests(0);
        EXPECT_EQ(Pixels(single), Pixels(many)) << c.threads << " threads, bands of " << c.bandRows;
    }
    SetWorkerThreadCount(0);
}

// 8-bit pictures in a list with a 16-bit one are brought to the 16-bit range, not read as black.
TEST(MergeExposures, MixedDepthsAgreeWithEitherDepthAlone)
{
    SourceExposureList mixed;
    mixed.push_back(Bracket(96, 8, -2.0f, false, Scene));
    mixed.push_back(Bracket(96, 8, 0.0f, true, Scene));
    mixed.push_back(Bracket(96, 8, 2.0f, false, Scene));
    CHdrImage image;
    ASSERT_EQ(1, image.MergeExposures(&mixed, nullptr, 0, nullptr, 0, nullptr));
    for (int x = 20; x < 80; x += 3) {
        if (!WellExposed(mixed, x, 0))
            continue;
        float want[3], got[3];
        Scene(x, 0, want);
        Decode(image, x, 0, got);
        EXPECT_NEAR(got[0], want[0], 0.05f * want[0]) << x;
    }
}

TEST(MergeExposures, ChannelExposedBadlyEverywhereFallsBackToTheRightSource)
{
    // Levels 10..200 set the weighting range; the test pixels lie outside it in every source.
    SourceExposureList list;
    list.push_back(Flat8(3, 1, 0.5f, 10));
    list.push_back(Flat8(3, 1, 2.0f, 200));
    list.push_back(Flat8(3, 1, 8.0f, 100));
    auto set = [&](int source, int x, std::uint8_t v) { std::memset(&list[source]->pixels8[x * 3], v, 3); };
    set(0, 1, 255), set(1, 1, 250), set(2, 1, 252);  // saturated everywhere
    set(0, 2, 0), set(1, 2, 1), set(2, 2, 2);        // black everywhere
    CHdrImage image;
    ASSERT_EQ(1, image.MergeExposures(&list, nullptr, 0, nullptr, 1, nullptr));
    float got[3];
    Decode(image, 1, 0, got);  // the darkest picture (factor 0.5) speaks for the highlights
    EXPECT_NEAR(got[0], 255.0f / 255.0f / 0.5f, 0.01f);
    Decode(image, 2, 0, got);  // the brightest picture (factor 8) speaks for the shadows
    EXPECT_NEAR(got[0], 2.0f / 255.0f / 8.0f, 0.0005f);
}

// Levels 10..255 make the triangle's window 17..248: a channel at 250 or 255 lies above it.
TEST(MergeExposures, ClippedChannelGivesWayToAFrameThatHoldsIt)
{
    struct Case {
        const char* what;
        std::uint8_t dark[3], bright[3];  // factors 1 and 4
        float want[3];                    // NaN: both frames speak, not checked
    };
    const float mixed = std::nanf("");
    const Case cases[] = {
        // Red clips in the bright frame only: the dark frame alone speaks for red.
        {"clipped in one frame", {180, 120, 100}, {255, 200, 170}, {180.0f / 255.0f, mixed, mixed}},
        // Red clips in both: the darkest frame's clipped value, as for a pixel clipped everywhere,
        // not the bright frame's divided by its larger factor.
        {"clipped in both", {250, 120, 100}, {255, 200, 170}, {250.0f / 255.0f, mixed, mixed}},
        {"clipped everywhere", {255, 250, 255}, {255, 255, 255}, {1.0f, 250.0f / 255.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SourceExposureList list;
        list.push_back(Flat8(2, 1, 1.0f, 10));
        list.push_back(Flat8(2, 1, 4.0f, 10));
        std::memcpy(list[0]->pixels8.data(), c.dark, 3);
        std::memcpy(list[1]->pixels8.data(), c.bright, 3);
        list[1]->pixels8[3] = 255;
        CHdrImage image;
        ASSERT_EQ(1, image.MergeExposures(&list, nullptr, 0, nullptr, 1, nullptr));
        float got[3];
        Decode(image, 0, 0, got);
        for (int ch = 0; ch < 3; ++ch)
            if (!std::isnan(c.want[ch]))
                EXPECT_NEAR(got[ch], c.want[ch], 0.01f * c.want[ch]) << c.what << ", channel " << ch;
    }
}

// A clipped channel says the light was at least the clip level: pictures at least as bright as
// one that clips it clip it too (noise under the clip level says nothing), and no channel ends
// below the clip level of the darkest picture that clips it. Red and green clip everywhere.
TEST(MergeExposures, ClippedChannelBoundsTheLightFromBelow)
{
    struct Case {
        const char* what;
        std::uint8_t blue[3];  // factors 1/4, 1 and 4
        bool paintOutMiddle;
        float want;
    };
    const Case cases[] = {
        // Only the middle picture holds blue, three levels under the clip by noise.
        {"a brighter picture dips under the clip", {251, 248, 255}, false, 251.0f / 255.0f * 4.0f},
        {"beside a darker picture that holds it", {200, 255, 247}, false, 200.0f / 255.0f * 4.0f},
        {"a darker picture reads less than the clip allows", {50, 255, 255}, false, 248.0f / 255.0f},
        {"a painted-out picture bounds nothing", {50, 255, 255}, true, 50.0f / 255.0f * 4.0f},
    };
    for (const Case& c : cases) {
        SourceExposureList list;
        for (int i = 0; i < 3; ++i) {
            list.push_back(Flat8(2, 1, std::exp2(float(2 * i - 2)), 10));
            list[i]->pixels8 = {255, 255, c.blue[i], 10, 10, 10};
        }
        list[2]->pixels8[3] = 255;  // the level range 10..255
        if (c.paintOutMiddle) {
            list[0]->reference = true;
            list[1]->mask = {255, 0};
        }
        CHdrImage image;
        ASSERT_EQ(1, image.MergeExposures(&list, nullptr, 0, nullptr, 1, nullptr));
        float got[3];
        Decode(image, 0, 0, got);
        EXPECT_NEAR(got[2], c.want, 8.0f / 256.0f) << c.what;  // one mantissa step beside red at 4
    }
}

namespace {

// White glass in sunlight, photographed: a smooth scene from shade to highlights that clip,
// through a camera that clips each channel at its sensor, then scales blue by its white
// balance (so clipped blue lands near the top of the merge's window, 248 here) and applies a
// gamma curve, with the level of noise JPEG leaves. EV -2, 0, +2.
SourceExposureList GlassBracket(int width, int height)
{
    SourceExposureList list;
    for (float ev : {-2.0f, 0.0f, 2.0f}) {
        auto s = std::make_unique<SourceExposure>();
        s->width = width;
        s->height = height;
        s->ev = ev;
        s->factor = std::pow(2.0f, ev);
        s->pixels8.resize(std::size_t(width) * height * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // From 1/64 to 32 times the sensor's white at EV 0, left to right.
                const double light = std::exp2(11.0 * (x + 0.5 * y) / (width + 0.5 * height) - 6.0);
                const double tint[3] = {1.0, 0.95, 0.9}, balance[3] = {1.0, 1.0, 0.9567};
                for (int c = 0; c < 3; ++c) {
                    const double sensor = std::min(1.0, light * tint[c] * s->factor) * balance[c];
                    const std::uint32_t h = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u ^
                                            std::uint32_t(c + 3 * int(ev + 2.0f)) * 83492791u;
                    const double noise = double((h * 2654435761u) >> 16 & 0xffff) / 65536.0 - 0.5;
                    const double level = 255.0 * std::pow(sensor, 1.0 / 2.2) + 6.0 * noise;
                    s->pixels8[(std::size_t(y) * width + x) * 3 + c] = std::uint8_t(std::clamp(std::lround(level), 0L, 255L));
                }
            }
        list.push_back(std::move(s));
    }
    return list;
}

double Luminance(const CHdrImage& image, int x, int y)
{
    float rgb[3];
    Decode(image, x, y, rgb);
    return 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
}

// Pixels where red and green clip in every frame (clipped light) with less than half the
// luminance of the median of their eight neighbours.
int CountSpecks(const CHdrImage& image, const SourceExposureList& list)
{
    const int width = image.GetWidth(), height = image.GetHeight();
    const auto clipped = [&](int x, int y) {
        for (const auto& s : list)
            for (int c = 0; c < 2; ++c)
                if (s->pixels8[(std::size_t(y) * width + x) * 3 + c] < 250)
                    return false;
        return true;
    };
    int specks = 0;
    for (int y = 1; y + 1 < height; ++y)
        for (int x = 1; x + 1 < width; ++x) {
            if (!clipped(x, y))
                continue;
            std::vector<double> around;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx != 0 || dy != 0)
                        around.push_back(Luminance(image, x + dx, y + dy));
            std::nth_element(around.begin(), around.begin() + 4, around.end());
            specks += Luminance(image, x, y) < 0.5 * around[4];
        }
    return specks;
}

}  // namespace

// Where a frame's blue dips into the window by noise while red and green clip everywhere, that
// frame alone used to give the whole pixel, clipped channels divided by its larger factor: a
// dark speck at a quarter or a sixteenth of the glass around it.
TEST(MergeExposures, ClippedHighlightsOfAPhotographHaveNoDarkSpecks)
{
    const SourceExposureList list = GlassBracket(160, 60);
    int clippedLight = 0;
    for (std::size_t p = 0; p < 160 * 60; ++p)
        clippedLight += list[0]->pixels8[p * 3] >= 250 && list[0]->pixels8[p * 3 + 1] >= 250;
    ASSERT_GT(clippedLight, 1000);
    for (int weighting : {0, 1}) {
        CHdrImage image;
        ASSERT_EQ(1, image.MergeExposures(&list, nullptr, weighting, nullptr, 0, nullptr));
        EXPECT_EQ(0, CountSpecks(image, list)) << "weighting " << weighting;
    }
}

TEST(MergeExposures, MasksExcludePixelsOnlyWithAReference)
{
    SourceExposureList list;
    list.push_back(Flat8(2, 1, 1.0f, 100));
    list.push_back(Flat8(2, 1, 1.0f, 150));
    list[1]->mask = {255, 0};
    CHdrImage unreferenced, referenced;
    ASSERT_EQ(1, unreferenced.MergeExposures(&list, nullptr, 0, nullptr, 1, nullptr));
    list[0]->reference = true;
    ASSERT_EQ(1, referenced.MergeExposures(&list, nullptr, 0, nullptr, 1, nullptr));
    float masked[3], open[3], ignored[3];
    Decode(referenced, 0, 0, masked);
    Decode(referenced, 1, 0, open);
    Decode(unreferenced, 0, 0, ignored);
    EXPECT_NEAR(masked[0], 100.0f / 255.0f, 0.003f);  // only the first picture is left
    EXPECT_GT(open[0], 101.0f / 255.0f);
    EXPECT_GT(ignored[0], 101.0f / 255.0f);
}

// A painted-out ghost must not return as the fallback of a blown or black pixel.
TEST(MergeExposures, MaskedSourceIsNoFallbackEither)
{
    SourceExposureList list;
    list.push_back(Flat8(2, 1, 4.0f, 100));
    list.push_back(Flat8(2, 1, 1.0f, 100));
    list[0]->reference = true;
    list[0]->pixels8[0] = list[0]->pixels8[1] = list[0]->pixels8[2] = 0;  // black here...
    list[1]->pixels8[0] = list[1]->pixels8[1] = list[1]->pixels8[2] = 0;  // ...and here, but painted out
    list[0]->pixels8[3] = 5, list[1]->pixels8[3] = 200;                   // widen the level range
    list[0]->mask = {255, 0};
    CHdrImage image;
    ASSERT_EQ(1, image.MergeExposures(&list, nullptr, 0, nullptr, 1, nullptr));
    float got[3];
    Decode(image, 0, 0, got);
    EXPECT_EQ(0.0f, got[1]);  // fell back to the unmasked picture's 0, not the masked one's
    EXPECT_EQ(0, image.GetData()[3]);
}

TEST(MergeExposures, MissingCurvesMergeLikeTheDefaults)
{
    const SourceExposureList list = Brackets(false, 40, 3);
    const std::vector<float> tooShort(10, 1.0f);
    CHdrImage defaults, customWithout, customShort;
    ASSERT_EQ(1, defaults.MergeExposures(&list, nullptr, 0, nullptr, 0, nullptr));
    ASSERT_EQ(1, customWithout.MergeExposures(&list, nullptr, 2, nullptr, 2, nullptr));
    ASSERT_EQ(1, customShort.MergeExposures(&list, nullptr, 2, &tooShort, 2, &tooShort));
    EXPECT_EQ(Pixels(defaults), Pixels(customWithout));
    EXPECT_EQ(Pixels(defaults), Pixels(customShort));
}

TEST(MergeExposures, CustomCurvesAreUsed)
{
    const SourceExposureList list = Brackets(false, 40, 3);
    std::vector<float> flatWeight(256, 128.0f), linearResponse(256);
    for (int i = 0; i < 256; ++i)
        linearResponse[i] = float(i);
    CHdrImage linear, custom;
    ASSERT_EQ(1, linear.MergeExposures(&list, nullptr, 0, nullptr, 1, nullptr));
    ASSERT_EQ(1, custom.MergeExposures(&list, nullptr, 2, &flatWeight, 2, &linearResponse));
    EXPECT_NE(Pixels(linear), Pixels(custom));  // same response, a different weighting
    float got[3];
    Decode(custom, 20, 0, got);
    EXPECT_GT(got[0], 0.0f);
}

TEST(MergeExposures, SingleLevelSourcesGiveBlack)
{
    SourceExposureList list;
    list.push_back(Flat8(2, 2, 1.0f, 77));
    list.push_back(Flat8(2, 2, 2.0f, 77));
    for (int weighting : {0, 1}) {
        CHdrImage image;
        ASSERT_EQ(1, image.MergeExposures(&list, nullptr, weighting, nullptr, 0, nullptr));
        EXPECT_EQ(std::vector<std::uint8_t>(16, 0), Pixels(image)) << weighting;
    }
}

TEST(MergeExposures, OutputTakesTheLargestSizeAndSmallSourcesReadZeroOutside)
{
    SourceExposureList list;
    list.push_back(Flat8(4, 1, 1.0f, 120));
    list.push_back(Flat8(2, 3, 1.0f, 60));
    list[0]->pixels8[9] = 250;  // widen the weighting range to 10..250
    list[1]->pixels8[3] = 10;
    CHdrImage image;
    ASSERT_EQ(1, image.MergeExposures(&list, nullptr, 0, nullptr, 1, nullptr));
    EXPECT_EQ(4, image.GetWidth());
    EXPECT_EQ(3, image.GetHeight());
    float inBoth[3], onlySecond[3], neither[3];
    Decode(image, 0, 0, inBoth);
    Decode(image, 0, 2, onlySecond);
    Decode(image, 3, 2, neither);
    EXPECT_GT(inBoth[0], 0.0f);
    EXPECT_NEAR(onlySecond[0], 60.0f / 255.0f, 0.003f);
    EXPECT_EQ(0.0f, neither[0]);  // zeros from both, and no source well exposed there
}

TEST(MergeExposures, RefusalsLeaveTheImageUntouched)
{
    RecordingMessages messages;
    CHdrImage image;
    const std::uint16_t white[3] = {65535, 65535, 65535};
    image.FromRgb48(white, 1, 1);
    const auto before = Pixels(image);

    SourceExposureList empty;
    EXPECT_EQ(0, image.MergeExposures(nullptr, nullptr, 0, nullptr, 0, nullptr));
    EXPECT_EQ(0, image.MergeExposures(&empty, nullptr, 0, nullptr, 0, nullptr));
    EXPECT_TRUE(messages.texts.empty());

    SourceExposureList withNull;
    withNull.push_back(Flat8(2, 2, 1.0f, 50));
    withNull.push_back(nullptr);
    EXPECT_EQ(0, image.MergeExposures(&withNull, nullptr, 0, nullptr, 0, nullptr));

    SourceExposureList shortBuffer;
    shortBuffer.push_back(Flat8(2, 2, 1.0f, 50));
    shortBuffer[0]->pixels8.resize(5);
    EXPECT_EQ(0, image.MergeExposures(&shortBuffer, nullptr, 0, nullptr, 0, nullptr));

    SourceExposureList badMask;
    badMask.push_back(Flat8(2, 2, 1.0f, 50));
    badMask[0]->mask.assign(3, 0);
    EXPECT_EQ(0, image.MergeExposures(&badMask, nullptr, 0, nullptr, 0, nullptr));
    EXPECT_EQ(std::vector<std::string>(3, "Cannot read file!"), messages.texts);

    CancellingHost cancel;
    const SourceExposureList list = Brackets(false, 8, 2);
    EXPECT_EQ(0, image.MergeExposures(&list, &cancel, 0, nullptr, 0, nullptr));
    EXPECT_EQ(before, Pixels(image));
}

// Cancel is read between the blocks of merged rows too, not only while the sources are scanned;
// a merge stopped half way leaves the image as it was.
TEST(MergeExposures, CancelDuringTheMergeKeepsTheImage)
{
    class LateCancel : public NullProgressHost {
    public:
        bool CheckCancel() override { return ++checks > 3; }  // two scans and the first block pass
        int checks = 0;
    } host;
    SourceExposureList list;
    list.push_back(Flat8(3, 250, 1.0f, 60));
    list.push_back(Flat8(3, 250, 2.0f, 120));
    CHdrImage image;
    const std::uint16_t white[3] = {65535, 65535, 65535};
    image.FromRgb48(white, 1, 1);
    const auto before = Pixels(image);
    EXPECT_EQ(0, image.MergeExposures(&list, &host, 0, nullptr, 0, nullptr));
    EXPECT_EQ(4, host.checks);
    EXPECT_EQ(1, image.GetWidth());
    EXPECT_EQ(before, Pixels(image));
}

TEST(MergeExposures, ReportsProgressWhileScanningAndMerging)
{
    class RecordingHost : public NullProgressHost {
    public:
        void SetRange(int low, int high) override { range = {low, high}; }
        void SetPos(int position) override { positions.push_back(position); }
        std::pair<int, int> range;
        std::vector<int> positions;
    } host;
    SourceExposureList list;
    list.push_back(Flat8(3, 250, 1.0f, 60));
    list.push_back(Flat8(3, 250, 2.0f, 120));
    CHdrImage image;
    ASSERT_EQ(1, image.MergeExposures(&list, &host, 0, nullptr, 0, nullptr));
    EXPECT_EQ(std::make_pair(0, 100), host.range);
    // 25 per source while scanning, 50 before merging, then every hundredth row.
    EXPECT_EQ((std::vector<int>{25, 50, 50, 50, 70, 90}), host.positions);
}

// Every step pumps a waiting window: each source's scan and each block of rows; and the progress
// between blocks is as without bands, also where a band spans two blocks.
TEST(MergeExposures, ReportsProgressAndPumpsThroughEveryStep)
{
    class RecordingHost : public NullProgressHost {
    public:
        void SetRange(int low, int high) override { range = {low, high}; }
        void SetPos(int position) override { positions.push_back({position, pumps}); }
        void PumpMessages() override { ++pumps; }
        std::pair<int, int> range;
        std::vector<std::pair<int, int>> positions;  // each with the pumps before it
        int pumps = 0;
    };
    SourceExposureList list;
    list.push_back(Flat8(3, 250, 1.0f, 60));
    list.push_back(Flat8(3, 250, 2.0f, 120));
    for (int bandRows : {7, 130}) {
        RecordingHost host;
        CProgressPulseScope pulse(host);
        SetPulseBandLengthForTests(bandRows);
        CHdrImage image;
        ASSERT_EQ(1, image.MergeExposures(&list, &host, 0, nullptr, 0, nullptr));
        SetPulseBandLengthForTests(0);
        EXPECT_EQ(std::make_pair(0, 100), host.range);
        // 25 per source while scanning, 50 before merging, then every hundredth row.
        std::vector<int> positions;
        for (const auto& [position, pumps] : host.positions)
            positions.push_back(position);
        ASSERT_EQ((std::vector<int>{25, 50, 50, 50, 70, 90}), positions) << "bands of " << bandRows;
        const auto pumpedBetween = [&](std::size_t from, std::size_t to) {
            const int after = to < host.positions.size() ? host.positions[to].second : host.pumps;
            return after > host.positions[from].second;
        };
        if (bandRows < 100) {
            EXPECT_TRUE(pumpedBetween(0, 1) && pumpedBetween(1, 2)) << "each scan";
            EXPECT_TRUE(pumpedBetween(3, 4) && pumpedBetween(4, 5) && pumpedBetween(5, 6)) << "each block of rows";
        }
    }
}

// Cancel between blocks stops a banded merge too, at the same check, and the image stays.
TEST(MergeExposures, CancelStopsABandedMerge)
{
    class LateCancel : public NullProgressHost {
    public:
        bool CheckCancel() override { return ++checks > 3; }
        int checks = 0;
    } host;
    SourceExposureList list;
    list.push_back(Flat8(3, 250, 1.0f, 60));
    list.push_back(Flat8(3, 250, 2.0f, 120));
    CHdrImage image;
    const std::uint16_t white[3] = {65535, 65535, 65535};
    image.FromRgb48(white, 1, 1);
    CProgressPulseScope pulse(host);
    SetPulseBandLengthForTests(9);
    EXPECT_EQ(0, image.MergeExposures(&list, &host, 0, nullptr, 0, nullptr));
    SetPulseBandLengthForTests(0);
    EXPECT_EQ(4, host.checks);
    EXPECT_EQ(1, image.GetWidth());
}
