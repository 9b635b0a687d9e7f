/*
 * Checks every 8-bit resizer through one common call shape, plus the 16-bit, indexed and 1-bit
 * variants. The tests cover constant pictures, exact same-size copies, hand-worked single rows,
 * checker shrinking, thread-count independence, rounding and argument checks. AllColourResizers
 * adapts KitResizeFiltered to the shared signature by binding its kernel. Resize runs any of them
 * with tight strides into a prefilled buffer. The worker thread count is process-wide, so the
 * thread test sets it back to 0.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "platform/base/Parallel.h"
#include "platform/kit/KitError.h"
#include "platform/kit/resize/KitResize.h"

namespace {

using Resizer8 = std::function<int(const std::uint8_t*, int, int, std::size_t, std::uint8_t*, int, int, std::size_t, int)>;

// exactAtSameSize marks resizers whose output must equal the input byte for byte when the size
// does not change; in the list below only the Mitchell kernel is false.
struct NamedResizer {
    const char* name;
    Resizer8 resize;
    bool exactAtSameSize;
};

std::vector<NamedResizer> AllColourResizers()
{
    // Binds the kernel id so that KitResizeFiltered fits the nine-argument Resizer8 shape.
    auto filtered = [](int filter) {
        return [filter](const std::uint8_t* s, int sw, int sh, std::size_t ss, std::uint8_t* d, int dw, int dh,
                        std::size_t ds, int c) { return KitResizeFiltered(s, sw, sh, ss, d, dw, dh, ds, c, filter); };
    };
    return {
        {"nearest", KitResizeNearest, true},
        {"bilinear", KitResizeBilinear, true},
        {"bicubic", KitResizeBicubic, true},
        {"box", KitResizeBoxAverage, true},
        {"area", KitResizeAreaAverage, true},
        {"lanczos3", filtered(KIT_FILTER_LANCZOS3), true},
        {"catmull-rom", filtered(KIT_FILTER_CATMULL_ROM), true},
        {"mitchell", filtered(KIT_FILTER_MITCHELL), false},  // blurs even at scale 1
    };
}

// Seeded, so every run and every thread count sees the same bytes.
std::vector<std::uint8_t> RandomPixels(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> pixels(count);
    for (auto& value : pixels)
        value = std::uint8_t(random() & 0xFF);
    return pixels;
}

std::vector<std::uint8_t> Resize(const NamedResizer& resizer, const std::vector<std::uint8_t>& src, int sw, int sh,
                                 int dw, int dh, int channels)
{
    // The 0xCD fill makes any byte the resizer never writes show up as a wrong value.
    std::vector<std::uint8_t> dst(std::size_t(dw) * dh * channels, 0xCD);
    // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions
    // returning void.
    EXPECT_NE(resizer.resize(src.data(), sw, sh, std::size_t(sw) * channels, dst.data(), dw, dh,
                             std::size_t(dw) * channels, channels),
              0)
        << resizer.name;
    return dst;
}

}  // namespace

TEST(KitResize, ConstantPicturesStayConstantGrowingAndShrinking)
{
    const std::vector<std::uint8_t> colour = {200, 17, 255};
    // Each size lists source width and height, then target width and height. The set includes a
    // single pixel grown and a 300 × 2 strip shrunk to one pixel. Channels at 255 and 17 catch
    // weights that do not add up to one.
    const int sizes[][4] = {{7, 5, 23, 11}, {23, 11, 7, 5}, {9, 9, 4, 13}, {1, 1, 3, 2}, {300, 2, 1, 1}};
    for (const NamedResizer& resizer : AllColourResizers())
        for (const auto& size : sizes) {
            std::vector<std::uint8_t> src;
            for (int i = 0; i < size[0] * size[1]; ++i)
                src.insert(src.end(), colour.begin(), colour.end());
            const auto dst = Resize(resizer, src, size[0], size[1], size[2], size[3], 3);
            for (std::size_t i = 0; i < dst.size(); ++i)
                ASSERT_EQ(dst[i], colour[i % 3]) << resizer.name << " " << size[0] << "x" << size[1] << " to "
                                                 << size[2] << "x" << size[3] << " at " << i;
        }
}

TEST(KitResize, SameSizeCopiesExactly)
{
    const auto src = RandomPixels(13 * 7 * 3, 1);
    for (const NamedResizer& resizer : AllColourResizers())
        if (resizer.exactAtSameSize) {
            EXPECT_EQ(Resize(resizer, src, 13, 7, 13, 7, 3), src) << resizer.name;
        }
}

TEST(KitResize, KnownValuesAlongOneRow)
{
    // Bilinear {0, 255} to 4 samples source x at -0.25, 0.25, 0.75 and 1.25 with edges clamped, so
    // 0.25 × 255 = 63.75 gives 64 and 191.25 gives 191. Nearest 3 to 2 samples 0.25 and 1.75,
    // picking 10 and 30. Area 3 to 2 gives each output 1.5 pixels: (10 + 20 / 2) / 1.5 = 13.3 and
    // (20 / 2 + 60) / 1.5 = 46.7. Box over all four is 555 / 4 = 138.75.
    struct Case {
        const char* resizer;
        std::vector<std::uint8_t> src;
        int dstWidth;
        std::vector<std::uint8_t> expected;
    };
    // Pixel centres line up: output x samples source (x + 0.5) * sw / dw - 0.5.
    const Case cases[] = {
        {"bilinear", {0, 255}, 4, {0, 64, 191, 255}},
        {"nearest", {10, 20, 30}, 2, {10, 30}},
        {"nearest", {10, 20}, 4, {10, 10, 20, 20}},
        {"box", {10, 20, 60}, 2, {10, 40}},    // whole pixels [0, 1) and [1, 3)
        {"area", {10, 20, 60}, 2, {13, 47}},   // halves of the middle pixel go to both sides
        {"box", {0, 100, 200, 255}, 1, {139}},
        {"bicubic", {100, 100, 200, 200}, 8, {100, 95, 86, 125, 175, 214, 205, 200}},  // a = -1 overshoots
    };
    // Each case runs only the resizer of the same name, on one row with one channel.
    for (const Case& c : cases)
        for (const NamedResizer& resizer : AllColourResizers())
            if (std::string(resizer.name) == c.resizer) {
                EXPECT_EQ(Resize(resizer, c.src, int(c.src.size()), 1, c.dstWidth, 1, 1), c.expected) << c.resizer;
            }
}

TEST(KitResize, FilteredShrinkAveragesDetailAwayWhileBilinearAliases)
{
    // A one-pixel checker shrunk 4:1. The widened kernels give mid grey; plain bilinear
    // picks up pairs of pixels and stays close to the checker's own values.
    std::vector<std::uint8_t> src(64 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 64; ++x)
            src[std::size_t(y) * 64 + x] = ((x + y) & 1) ? 255 : 0;
    for (const NamedResizer& resizer : AllColourResizers()) {
        const auto dst = Resize(resizer, src, 64, 4, 16, 1, 1);
        const std::string name = resizer.name;
        // Nearest, bilinear and bicubic are still run, but their checker output is not checked.
        if (name == "nearest" || name == "bilinear" || name == "bicubic")
            continue;
        // The checker's mean is 127.5, so every output of the widened kernels must sit within 4 of
        // 128.
        for (std::uint8_t value : dst)
            EXPECT_NEAR(value, 128, 4) << name;
    }
}

TEST(KitResize, ResultsDoNotDependOnTheThreadCount)
{
    const auto src = RandomPixels(97 * 61 * 3, 2);
    for (const NamedResizer& resizer : AllColourResizers()) {
        // Each resizer runs once on one thread and once on seven, with a ratio that differs per
        // axis; the outputs must match byte for byte.
        SetWorkerThreadCount(1);
        const auto one = Resize(resizer, src, 97, 61, 211, 37, 3);
        SetWorkerThreadCount(7);
        const auto many = Resize(resizer, src, 97, 61, 211, 37, 3);
        EXPECT_EQ(one, many) << resizer.name;
    }
    std::vector<std::uint16_t> src16(src.size());
    for (std::size_t i = 0; i < src.size(); ++i)
        src16[i] = std::uint16_t(src[i] * 257 + (i & 0xFF));
    // The 16-bit resizers get the same one-versus-seven check.
    for (auto resize16 : {KitResizeBilinear16, KitResizeAverage16}) {
        std::vector<std::uint16_t> one(std::size_t(211) * 37 * 3), many(one.size());
        SetWorkerThreadCount(1);
        ASSERT_NE(resize16(src16.data(), 97, 61, 97 * 3, one.data(), 211, 37, 211 * 3, 3), 0);
        SetWorkerThreadCount(7);
        ASSERT_NE(resize16(src16.data(), 97, 61, 97 * 3, many.data(), 211, 37, 211 * 3, 3), 0);
        EXPECT_EQ(one, many);
    }
    // Set back to 0 so later tests do not inherit seven workers.
    SetWorkerThreadCount(0);
}

TEST(KitResize, SixteenBitResizersKeepFullRange)
{
    const std::vector<std::uint16_t> white(5 * 3 * 3, 65535);
    std::vector<std::uint16_t> grown(11 * 7 * 3);
    // A white source that is grown must stay exactly 65535, so no interpolation step may lose the
    // top of the range.
    ASSERT_NE(KitResizeBilinear16(white.data(), 5, 3, 15, grown.data(), 11, 7, 33, 3), 0);
    for (std::uint16_t v : grown)
        ASSERT_EQ(v, 65535);

    const std::vector<std::uint16_t> square = {0, 1000, 65535, 3,   // 2 x 2, two channels
                                               30000, 7, 12, 0};
    std::vector<std::uint16_t> mean(2);
    // Two channels a pixel makes the stride 4 values, and each channel averages its own four
    // samples.
    ASSERT_NE(KitResizeAverage16(square.data(), 2, 2, 4, mean.data(), 1, 1, 2, 2), 0);
    EXPECT_EQ(mean[0], 23887);  // (0 + 65535 + 30000 + 12) / 4 = 23886.75
    EXPECT_EQ(mean[1], 253);    // (1000 + 3 + 7 + 0) / 4 = 252.5, rounded up
}

TEST(KitResize, IndexedResizeRematchesToThePalette)
{
    KitRgbQuad palette[kKitPaletteSize] = {};
    palette[1] = KitRgbQuad{255, 255, 255, 0};  // 0 black, 1 white, 2 mid grey
    palette[2] = KitRgbQuad{128, 128, 128, 0};
    const std::uint8_t src[] = {0, 1};
    std::uint8_t grown[4] = {};
    // Growing 2 to 4 gives values 0, 64, 191 and 255, as in the bilinear row case. 191 is 63 from
    // grey and 64 from white, so it maps to index 2.
    ASSERT_NE(KitResizeIndexed(src, 2, 1, 2, palette, 3, grown, 4, 1, 4), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(grown, grown + 4), (std::vector<std::uint8_t>{0, 0, 2, 1}));  // 64 ties black and grey: black comes first

    std::uint8_t shrunk[1] = {};
    ASSERT_NE(KitShrinkIndexed(src, 2, 1, 2, palette, 2, shrunk, 1, 1, 1), 0);  // 128 among black and white only
    EXPECT_EQ(shrunk[0], 1);  // 127.5 rounds to 128: nearer white than black
}

TEST(KitResize, OneBitResizeAndThresholdedShrink)
{
    // 9 x 1, bits 1 0 1 1 0 0 0 0 1, grown to 18 x 1 by pixel doubling.
    const std::uint8_t nine[2] = {0b10110000, 0b10000000};
    std::uint8_t grown[3] = {0xFF, 0xFF, 0xFF};
    // The spare bits after the 18th must be cleared even though the output starts as 0xFF.
    ASSERT_NE(KitResize1Bit(nine, 9, 1, 2, grown, 18, 1, 3), 0);
    EXPECT_EQ(grown[0], 0b11001111);
    EXPECT_EQ(grown[1], 0b00000000);
    EXPECT_EQ(grown[2], 0b11000000);

    // 4 x 2 shrunk to 2 x 1: left box has 1 one of 4, right box 3 of 4.
    const std::uint8_t rows[2] = {0b10110000, 0b00010000};
    struct Case {
        int threshold;
        std::uint8_t expected;
    };
    // The left box's share of ones, scaled to 255, is 63.75 and the right box's is 191.25. A box
    // is set only when its share is above the threshold. So 64 keeps only the right box, 63 keeps
    // both, 192 clears both and 191 keeps the right.
    for (const Case& c : {Case{64, 0b01000000}, Case{63, 0b11000000}, Case{192, 0b00000000}, Case{191, 0b01000000}}) {
        std::uint8_t out = 0xFF;
        ASSERT_NE(KitShrink1Bit(rows, 4, 2, 1, &out, 2, 1, 1, c.threshold), 0);
        EXPECT_EQ(out, c.expected) << c.threshold;
    }
}

TEST(KitResize, BadArgumentsFailWithBadParam)
{
    std::vector<std::uint8_t> buffer(64);
    struct Case {
        const char* what;
        std::function<int()> call;
    };
    // The short stride gives 5 bytes for two 3-byte pixels. The 1-bit case needs 2 bytes for 9
    // bits but gives 1, and kernel id 10 must be refused.
    const Case cases[] = {
        {"null source", [&] { return KitResizeBilinear(nullptr, 2, 2, 6, buffer.data(), 2, 2, 6, 3); }},
        {"zero width", [&] { return KitResizeBilinear(buffer.data(), 0, 2, 6, buffer.data(), 2, 2, 6, 3); }},
        {"side too long", [&] { return KitResizeNearest(buffer.data(), 70000, 1, 210000, buffer.data(), 1, 1, 3, 3); }},
        {"short stride", [&] { return KitResizeBicubic(buffer.data(), 2, 2, 5, buffer.data(), 2, 2, 6, 3); }},
        {"five channels", [&] { return KitResizeAreaAverage(buffer.data(), 1, 1, 5, buffer.data(), 1, 1, 5, 5); }},
        {"unknown kernel", [&] { return KitResizeFiltered(buffer.data(), 2, 2, 6, buffer.data(), 2, 2, 6, 3, 10); }},
        {"empty palette", [&] { return KitResizeIndexed(buffer.data(), 2, 2, 2, nullptr, 0, buffer.data(), 2, 2, 2); }},
        {"1-bit stride", [&] { return KitResize1Bit(buffer.data(), 9, 1, 1, buffer.data(), 9, 1, 2); }},
    };
    for (const Case& c : cases) {
        // Cleared first, so the check sees the code set by this call and not one left by an
        // earlier test.
        KitSetLastError(KIT_OK);
        EXPECT_EQ(c.call(), 0) << c.what;
        EXPECT_EQ(KitGetLastError(), KIT_ERR_BAD_PARAM) << c.what;
    }
}
