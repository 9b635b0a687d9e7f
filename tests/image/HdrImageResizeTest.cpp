/*
 * Checks CHdrImage resizing on RGBE pixels, which are four bytes each: three mantissas and a
 * shared exponent. FillNatural turns a generated picture into such pixels. PixelsOf snapshots the
 * raw bytes so results can be compared byte for byte, and Decoded reads one channel back as a
 * float. The tests cover same-size resizing, what ResampleFrom carries over, bilinear and bicubic
 * weights, edge limiting, refused sizes reported through the message-box handler, and identical
 * output for one or seven worker threads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TestPictures.h"
#include "image/HdrImage.h"
#include "image/Rgbe.h"
#include "platform/base/MessageBox.h"
#include "platform/base/Parallel.h"

namespace {

// Each generated value v becomes 2^(10v − 4) per channel, so v = 0 gives 1/16 and v = 1 gives 64.
// The finished buffer is moved into the image.
void FillNatural(CHdrImage& image, int width, int height, std::uint32_t seed = 2)
{
    const auto values = NaturalPicture(width, height, 3, seed);
    PixelBuffer pixels = NewPixelBuffer(std::size_t(width) * height * 4);
    for (std::size_t p = 0; p < std::size_t(width) * height; ++p)
        RgbeEncode(float(std::exp2(10 * values[p * 3] - 4)), float(std::exp2(10 * values[p * 3 + 1] - 4)),
                   float(std::exp2(10 * values[p * 3 + 2] - 4)), pixels.get() + p * 4);
    image.AdoptPixels(std::move(pixels), width, height);
}

std::vector<std::uint8_t> PixelsOf(const CHdrImage& image)
{
    return std::vector<std::uint8_t>(image.GetData(), image.GetData() + image.GetPixelCount() * 4);
}

// Decodes a channel as mantissa × 2^(exponent − 136), with exponent 0 meaning black. Example:
// {128, 128, 128, 129} gives 128 × 2^−7 = 1.0.
float Decoded(const std::uint8_t* pixel, int channel)
{
    return pixel[3] ? float(pixel[channel]) * std::ldexp(1.0f, pixel[3] - 136) : 0.0f;
}

// Swaps in a handler that records every message text and answers IDOK, so tests can check what
// would have been shown without any dialog. The destructor restores the previous handler, also
// when a failed assertion leaves the test early.
struct MessageRecorder {
    std::vector<std::string> messages;
    MessageBoxHandler previous;
    MessageRecorder()
    {
        previous = SetMessageBoxHandler([this](const std::string& text, unsigned) {
            messages.push_back(text);
            return int(IDOK);
        });
    }
    ~MessageRecorder() { SetMessageBoxHandler(previous); }
};

}  // namespace

TEST(HdrImageResize, SameSizeGivesBackTheColoursNormalised)
{
    CHdrImage image;
    FillNatural(image, 19, 13);
    // A pixel whose largest mantissa is below 128 comes back normalised.
    std::uint8_t* odd = image.GetData() + 4 * 20;
    odd[0] = 64, odd[1] = 32, odd[2] = 0, odd[3] = 130;
    auto expected = PixelsOf(image);
    // Both forms hold the same colour: 64 × 2^(130 − 136) = 1.0 and 32 × 2^−6 = 0.5, against 128 ×
    // 2^−7 and 64 × 2^−7. Byte offset 4 × 20 is pixel (1, 1) in the 19-wide image.
    expected[4 * 20 + 0] = 128, expected[4 * 20 + 1] = 64, expected[4 * 20 + 2] = 0, expected[4 * 20 + 3] = 129;

    // Both the bilinear and the bicubic path must give the normalised bytes, each run starting
    // from a fresh copy.
    for (bool bicubic : {false, true}) {
        CHdrImage copy;
        copy.CopyFrom(image);
        copy.Resize(19, 13, bicubic);
        EXPECT_EQ(expected, PixelsOf(copy)) << bicubic;
    }
}

TEST(HdrImageResize, ResampleFromTakesSettingsAndRangeButNotTheHistogram)
{
    CHdrImage source;
    FillNatural(source, 40, 30);
    source.SetExposure(2.5f);
    source.SetGamma(1.8f);
    source.ComputeHistogram(255, 1);
    CHdrImage reduced;
    // Halving 40 × 30 gives 20 × 15. Exposure, gamma and the display range come along, but the
    // histogram computed on the source does not.
    reduced.ResampleFrom(source, 20, 15);
    EXPECT_EQ(20, reduced.GetWidth());
    EXPECT_EQ(15, reduced.GetHeight());
    EXPECT_EQ(2.5f, reduced.GetExposure());
    EXPECT_EQ(1.8f, reduced.GetGamma());
    EXPECT_EQ(source.GetDisplayMinimum(), reduced.GetDisplayMinimum());
    EXPECT_EQ(source.GetDisplayMaximum(), reduced.GetDisplayMaximum());
    EXPECT_TRUE(reduced.GetHistogram().empty());

    CHdrImage empty;
    // An empty source is ignored, and the earlier 20 × 15 result stays.
    reduced.ResampleFrom(empty, 5, 5);
    EXPECT_EQ(20, reduced.GetWidth());
}

TEST(HdrImageResize, HalvingAveragesNeighbours)
{
    // Two columns 1 and 3, then 1 and 3 again: halved, column 1 sits on source column 2.
    CHdrImage image;
    PixelBuffer pixels = NewPixelBuffer(4 * 4);
    const float values[4] = {1, 3, 1, 3};
    for (int x = 0; x < 4; ++x)
        RgbeEncode(values[x], values[x], values[x], pixels.get() + x * 4);
    image.AdoptPixels(std::move(pixels), 4, 1);
    image.Resize(2, 1, false);
    // Column 0: (2/3) * 1 + (1/3) * 3; column 1: .25 * 3 + .5 * 1 + .25 * 3 = 2.
    EXPECT_NEAR(5.0f / 3.0f, Decoded(image.GetData(), 0), 0.01f);
    // EXPECT_EQ rather than NEAR: 2.0 encodes exactly as mantissa 128 with exponent 130, so any
    // weight error would show.
    EXPECT_EQ(2.0f, Decoded(image.GetData() + 4, 1));
}

TEST(HdrImageResize, BicubicRepeatsTheLastColumnAndRow)
{
    CHdrImage image;
    FillNatural(image, 6, 5);
    const auto source = PixelsOf(image);
    // Doubling 6 × 5 bicubically; even output rows are compared with source row y / 2. Dividing
    // both sides by 2 drops the lowest mantissa bit, which leaves room for rounding in the
    // mantissas.
    image.Resize(12, 10, true);
    // Output column 11 maps to 5.5, limited to the last column 5: its value exactly.
    for (int y = 0; y < 10; y += 2)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(source[std::size_t((y / 2) * 6 + 5) * 4 + c] / 2,
                      image.GetData()[std::size_t(y * 12 + 11) * 4 + c] / 2)
                << y;
    // The bottom-right corner is limited in both directions, so all four bytes, exponent included,
    // must equal source pixel (5, 4).
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(source[std::size_t(4 * 6 + 5) * 4 + c], image.GetData()[std::size_t(9 * 12 + 11) * 4 + c]);
}

TEST(HdrImageResize, BicubicOvershootBecomesBlackNotGarbage)
{
    // A hard edge from black to bright: the cubic undershoots on the dark side.
    CHdrImage image;
    PixelBuffer pixels = NewPixelBuffer(8 * 4);
    for (int x = 0; x < 8; ++x)
        RgbeEncode(x < 4 ? 0.0f : 100.0f, x < 4 ? 0.0f : 100.0f, 0.0f, pixels.get() + x * 4);
    image.AdoptPixels(std::move(pixels), 8, 1);
    // Widening 8 pixels to 27: beside the edge, the cubic's negative lobes give values below zero,
    // and these must decode as black.
    image.Resize(27, 1, true);
    for (int x = 0; x < 27; ++x) {
        const std::uint8_t* p = image.GetData() + x * 4;
        // The limit of 115 allows some overshoot above 100 on the bright side, but no runaway
        // values.
        EXPECT_LE(Decoded(p, 0), 115.0f) << x;
        // The first ten outputs lie on the black side of the edge and must decode to at most 1e-3.
        if (x < 10) {
            EXPECT_LE(Decoded(p, 0), 1e-3f) << x;
        }
    }
}

TEST(HdrImageResize, SizeBeyondTheLimitsReportsAndKeepsThePicture)
{
    MessageRecorder recorder;
    CHdrImage image;
    FillNatural(image, 8, 8);
    const auto before = PixelsOf(image);
    // A width or height of 70000 is refused. Each call reports one allocation message, and the
    // pixels stay as they were.
    image.Resize(70000, 8, false);
    image.Resize(8, 70000, true);
    EXPECT_EQ((std::vector<std::string>{"Memory allocation error!", "Memory allocation error!"}), recorder.messages);
    EXPECT_EQ(before, PixelsOf(image));
    // A zero width is refused too and leaves the 8 × 8 size.
    image.Resize(0, 5, false);
    EXPECT_EQ(8, image.GetWidth());
}

TEST(HdrImageResize, ResultsDoNotDependOnTheThreadCount)
{
    CHdrImage image;
    FillNatural(image, 400, 260, 6);
    // Runs a resample and a bicubic resize at the given worker count and joins both byte arrays,
    // so one comparison covers both.
    auto run = [&](int threads) {
        SetWorkerThreadCount(threads);
        CHdrImage a, b;
        a.ResampleFrom(image, 263, 301);
        b.CopyFrom(image);
        b.Resize(517, 333, true);
        auto all = PixelsOf(a);
        const auto more = PixelsOf(b);
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const auto single = run(1);
    const auto several = run(7);
    // The count is set back to 0 before comparing, so later tests do not keep seven workers.
    SetWorkerThreadCount(0);
    EXPECT_EQ(single, several);
}
