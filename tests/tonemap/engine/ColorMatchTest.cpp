/*
 * Tests the colour-match step. It covers the in-place YCbCr conversions, building CDFs from an RGB
 * byte buffer, and lookup tables that map a source CDF onto a reference CDF. Apply is tested with
 * zero amount, with the image's own histogram, and with tone code 8. Thumbnails must fit inside
 * 120 by 76.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tonemap/engine/finishing/ColorMatch.h"

namespace {
// Red follows x, green follows y and blue follows half their sum, each scaled to the full range.
// Width and height must both be at least 2, or the divisions are by zero.
std::vector<std::uint8_t> Gradient(int width, int height)
{
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
            p[0] = std::uint8_t(x * 255 / (width - 1));
            p[1] = std::uint8_t(y * 255 / (height - 1));
            p[2] = std::uint8_t((x + y) * 127 / (width + height - 2));
        }
    return rgb;
}
}  // namespace

TEST(ColorMatch, YCbCrConversionsTruncateAndClamp)
{
    // The conversions work in place on three ints and truncate their results.
    int r = 255, g = 0, b = 0;
    RgbToYCbCr(r, g, b);
    EXPECT_EQ(r, 76);    // 76.2195
    EXPECT_EQ(g, 84);    // 127.5 - 43.0287
    EXPECT_EQ(b, 255);   // 255.0
    int y = 255, cb = 255, cr = 255;
    YCbCrToRgb(y, cb, cr);
    EXPECT_EQ(y, 255);
    EXPECT_EQ(cb, 120);  // 255 - 43.87785 - 91.05285
    EXPECT_EQ(cr, 255);
}

TEST(ColorMatch, ZeroAmountLeavesTheBuffer)
{
    auto rgb = Gradient(16, 8);
    const auto before = rgb;
    CColorMatch match;
    // With amount 0, Apply returns 0 and leaves every byte as it was.
    EXPECT_EQ(match.Apply(rgb.data(), 16, 8, 0.0f, 0, {}), 0);
    EXPECT_EQ(rgb, before);
}

TEST(ColorMatch, OwnHistogramMapsEveryPresentValueToItself)
{
    auto rgb = Gradient(32, 32);
    CColorMatch match;
    // The target CDFs come from the same buffer, so each value present should map to itself, and
    // Apply returns 1 here.
    ComputeBufferCdfs(rgb.data(), 32, 32, match.m_matchCdf[0], match.m_matchCdf[1], match.m_matchCdf[2]);
    const auto before = rgb;
    EXPECT_EQ(match.Apply(rgb.data(), 32, 32, 1.0f, 0, {}), 1);
    for (std::size_t i = 0; i < before.size(); ++i) {
        ASSERT_EQ(match.m_matchLut[i % 3][before[i]], before[i]);
        ASSERT_NEAR(rgb[i], before[i], 4) << i;  // only the conversions' truncations
    }
}

TEST(ColorMatch, MatchTablesNeverDecreaseAndPreferTheLowestTie)
{
    double source[256], reference[256];
    for (int i = 0; i < 256; ++i) {
        source[i] = i / 255.0;
        reference[i] = i < 128 ? 0.5 : 1.0;  // a step: many equally close entries
    }
    std::uint8_t lut[256];
    // Worked example: source 0 (CDF 0) is equally close to every 0.5 entry, and the lowest tie
    // gives 0. Source 255 (CDF 1.0) ties over 128..255 and gives 128.
    BuildMatchLut(source, reference, lut);
    for (int i = 1; i < 256; ++i)
        ASSERT_GE(lut[i], lut[i - 1]);
    EXPECT_EQ(lut[0], 0);
    EXPECT_EQ(lut[255], 128);
}

TEST(ColorMatch, SepiaAfterMatchingTintsTheGrey)
{
    std::vector<std::uint8_t> rgb = {200, 100, 50, 10, 20, 30};
    CColorMatch match;
    ComputeBufferCdfs(rgb.data(), 2, 1, match.m_matchCdf[0], match.m_matchCdf[1], match.m_matchCdf[2]);
    // Amount 1 with tone code 8 afterwards: red becomes grey + 30 and blue grey - 30, both clamped
    // to 0..255.
    match.Apply(rgb.data(), 2, 1, 1.0f, 8, {});
    for (int p = 0; p < 2; ++p) {
        const int grey = rgb[p * 3 + 1];
        EXPECT_EQ(rgb[p * 3], std::min(grey + 30, 255));
        EXPECT_EQ(rgb[p * 3 + 2], std::max(grey - 30, 0));
    }
    EXPECT_EQ(rgb[5], 0);  // dark grey: blue clamps at 0
}

TEST(ColorMatch, EmptyBufferGivesNoHistogram)
{
    double r[256] = {7}, g[256] = {7}, b[256] = {7};
    // A null buffer leaves the output arrays untouched, so the first entry is still 7.
    ComputeBufferCdfs(nullptr, 10, 10, r, g, b);
    EXPECT_EQ(r[0], 7);
}

TEST(ColorMatch, ThumbnailsFitInto120By76)
{
    struct Case {
        int width, height, fitWidth, fitHeight;
    };
    // 600x1200 is bound by height: 76 tall and 600*76/1200 = 38 wide. 100000x10 gives 120 wide,
    // and its height of 0.012 is raised to 1. A zero width gives 0 by 0.
    const Case cases[] = {
        {1200, 600, 120, 60}, {600, 1200, 38, 76}, {120, 76, 120, 76}, {100000, 10, 120, 1}, {0, 5, 0, 0},
    };
    for (const Case& c : cases) {
        const ThumbnailSize size = FitThumbnailSize(c.width, c.height);
        EXPECT_EQ(size.width, c.fitWidth) << c.width << "x" << c.height;
        EXPECT_EQ(size.height, c.fitHeight) << c.width << "x" << c.height;
    }
}
