/*
 * Tests the resampling kernels: the tent filter, the contribution lists each resampler builds, and
 * the two separable passes that use them (rows into a buffer newWidth by height, then columns).
 * Expected values are traced by hand from the tent, and the last test checks that the thread count
 * changes no byte.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "TestPictures.h"
#include "image/ContributionList.h"
#include "image/HdrResampler.h"
#include "image/SmoothResampler.h"
#include "image/SmoothResampler16.h"
#include "image/TriangleFilter.h"
#include "platform/base/Parallel.h"

namespace {

// The weights of output i cover sources first[i] to last[i] inclusive, so there are last - first +
// 1 of them, which can be fewer than the window at an edge.
std::vector<double> WeightsOf(const ContributionList& list, int i)
{
    const double* w = list.Weights(i);
    return std::vector<double>(w, w + (list.last[std::size_t(i)] - list.first[std::size_t(i)] + 1));
}

// Pictures are interleaved with three channels. 8-bit samples go through CSmoothResampler and
// wider ones through CSmoothResampler16, whose row pass takes no height for the result.
template <typename T>
std::vector<T> Smooth(const std::vector<T>& rgb, int width, int height, int newWidth, int newHeight)
{
    std::vector<T> temporary(std::size_t(newWidth) * height * 3), result(std::size_t(newWidth) * newHeight * 3);
    if constexpr (sizeof(T) == 1) {
        CSmoothResampler::ResampleRows(rgb.data(), width, height, temporary.data(), newWidth, height);
        CSmoothResampler::ResampleColumns(temporary.data(), newWidth, height, result.data(), newWidth, newHeight);
    } else {
        CSmoothResampler16::ResampleRows(rgb.data(), width, height, temporary.data(), newWidth);
        CSmoothResampler16::ResampleColumns(temporary.data(), newWidth, height, result.data(), newWidth, newHeight);
    }
    return result;
}

}  // namespace

TEST(Resampler, TriangleFilterIsATent)
{
    const CTriangleFilter filter;
    // The tent is 1 - |x| and zero beyond 1, so -0.25 gives 0.75 and 1.5 gives 0.
    EXPECT_EQ(1.0, filter.Weight(0.0));
    EXPECT_EQ(0.75, filter.Weight(-0.25));
    EXPECT_EQ(0.0, filter.Weight(1.5));
}

TEST(Resampler, HalvingWeighsFiveColumnsOfWhichThreeCount)
{
    // At scale 0.5 output i sits on source 2i and weighs sources 2i-2 to 2i+2 by 0, 0.5, 1, 0.5,
    // 0. Dividing these by their sum, 2, gives the expected weights.
    const ContributionList list = CSmoothResampler::BuildContributions(10, 20, 0.5);
    EXPECT_EQ(5, list.window);
    ASSERT_EQ(10, list.count);
    for (int i = 1; i < 9; ++i) {
        EXPECT_EQ(2 * i - 2, list.first[std::size_t(i)]);
        EXPECT_EQ((std::vector<double>{0, 0.25, 0.5, 0.25, 0}), WeightsOf(list, i)) << i;
    }
    // At the left edge the clipped weights are normalised again.
    EXPECT_EQ(0, list.first[0]);
    // Output 0 keeps only offsets 0, 1 and 2, with raw weights 1, 0.5 and 0. Dividing by 1.5 gives
    // 2/3, 1/3 and 0.
    const auto edge = WeightsOf(list, 0);
    ASSERT_EQ(3u, edge.size());
    EXPECT_DOUBLE_EQ(2.0 / 3.0, edge[0]);
    EXPECT_DOUBLE_EQ(1.0 / 3.0, edge[1]);
}

TEST(Resampler, DoublingUsesAtMostThreeColumns)
{
    // When enlarging, at most three sources lie under the tent. Output 1 sits on source 0.5 and
    // takes half of source 0 and half of source 1.
    const ContributionList list = CHdrResampler::BuildContributions(20, 10, 2.0);
    EXPECT_EQ(3, list.window);
    for (int i = 0; i < 20; ++i)
        EXPECT_LE(list.last[std::size_t(i)] - list.first[std::size_t(i)] + 1, 3) << i;
    EXPECT_EQ((std::vector<double>{0.5, 0.5, 0.0}), WeightsOf(list, 1));
}

TEST(Resampler, OutputsAreCentredWithoutAHalfPixelOffset)
{
    // 10 -> 4: output i sits on source i * 2.5, the last one on 7.5, not on 9.
    const ContributionList list = CSmoothResampler16::BuildContributions(4, 10, 0.4);
    const auto first = WeightsOf(list, 0);
    EXPECT_EQ(0, list.first[0]);
    EXPECT_GT(first[0], first[1]);
    EXPECT_EQ(5, list.first[3]);
    EXPECT_EQ(9, list.last[3]);
    // The list starts at source 5, so indices 2, 3 and 4 are sources 7, 8 and 9.
    const auto last = WeightsOf(list, 3);
    EXPECT_DOUBLE_EQ(last[2], last[3]);  // 7 and 8 are equally near 7.5
    EXPECT_GT(last[2], last[4]);
}

TEST(Resampler, SmoothResamplingToTheSameSizeGivesBackThePicture)
{
    const int w = 23, h = 17;
    const auto picture = NaturalPicture(w, h, 3);
    const auto rgb8 = ScaledPicture<std::uint8_t>(picture, 255.0);
    const auto rgb16 = ScaledPicture<std::uint16_t>(picture, 65535.0);
    EXPECT_EQ(rgb8, Smooth(rgb8, w, h, w, h));
    EXPECT_EQ(rgb16, Smooth(rgb16, w, h, w, h));
}

TEST(Resampler, SmoothResamplingRoundsTheWeightedSum)
{
    // One row 0, 100, 201, 100, 0, 50 halved: outputs on columns 0, 2, 4.
    std::vector<std::uint8_t> row;
    for (int v : {0, 100, 201, 100, 0, 50})
        row.insert(row.end(), {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)});
    // Halves round up: 150.5 gives 151 and 37.5 gives 38. The window of output 2 reaches past
    // column 5, but the weight it drops was 0, so nothing is renormalised.
    const auto result = Smooth(row, 6, 1, 3, 1);
    // Column 0: (2/3) * 0 + (1/3) * 100 = 33.3; column 2: .25 * 100 + .5 * 201 + .25 * 100 = 150.5;
    // column 4: (100 + 2 * 0 + 50) / 4 = 37.5.
    EXPECT_EQ((std::vector<std::uint8_t>{33, 33, 33, 151, 151, 151, 38, 38, 38}), result);
}

TEST(Resampler, WhiteStaysWhiteAtAnySize)
{
    const int w = 37, h = 11;
    // The weights sum to 1, so full scale must come back exactly, with no overflow past 255 or
    // 65535, whether the picture shrinks or grows.
    const std::vector<std::uint8_t> white(std::size_t(w) * h * 3, 255);
    const std::vector<std::uint16_t> white16(std::size_t(w) * h * 3, 65535);
    for (auto [nw, nh] : {std::pair{13, 7}, {50, 29}, {36, 4}, {111, 33}}) {
        EXPECT_EQ(std::vector<std::uint8_t>(std::size_t(nw) * nh * 3, 255), Smooth(white, w, h, nw, nh)) << nw;
        EXPECT_EQ(std::vector<std::uint16_t>(std::size_t(nw) * nh * 3, 65535), Smooth(white16, w, h, nw, nh)) << nw;
    }
}

TEST(Resampler, HdrRowMatchesTheWeightedSumOfDecodedValues)
{
    // Source row: values 1, 2, 4, 8 (mantissa 128 at rising exponents), shrunk to 2 columns.
    std::vector<std::uint8_t> source;
    for (int e : {129, 130, 131, 132})
        source.insert(source.end(), {128, 64, 0, std::uint8_t(e)});
    const ContributionList list = CHdrResampler::BuildContributions(2, 4, 0.5);
    // Filling with 0xEE shows any byte the row pass leaves unwritten.
    std::vector<std::uint8_t> destination(8, 0xEE);
    // Each output pixel is re-encoded with its own shared exponent. 4.5 needs a higher exponent
    // than 4/3, hence 131 against 129.
    CHdrResampler::ResampleRow(source.data(), 4, destination.data(), 2, 0, list);
    // Column 0: (2/3) * 1 + (1/3) * 2 = 4/3; column 1: .25 * 2 + .5 * 4 + .25 * 8 = 4.5.
    EXPECT_EQ((std::vector<std::uint8_t>{170, 85, 0, 129, 144, 72, 0, 131}), destination);
}

TEST(Resampler, ResultsDoNotDependOnTheThreadCount)
{
    const int w = 420, h = 260;
    const auto picture = NaturalPicture(w, h, 3, 4);
    const auto rgb8 = ScaledPicture<std::uint8_t>(picture, 255.0);
    const auto rgb16 = ScaledPicture<std::uint16_t>(picture, 65535.0);
    std::vector<std::uint8_t> rgbe(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < rgbe.size(); ++i)
        rgbe[i] = std::uint8_t(i % 4 == 3 ? 120 + rgb8[i / 4 * 3] % 20 : rgb8[i / 4 * 3 + i % 4] | 128);

    // All three kernels run at the given thread count. Their outputs are joined into one byte
    // vector, with 16-bit samples low byte first, so a single comparison covers them.
    auto run = [&](int threads) {
        SetWorkerThreadCount(threads);
        auto a = Smooth(rgb8, w, h, 299, 301);
        auto b = Smooth(rgb16, w, h, 501, 97);
        std::vector<std::uint8_t> temporary(std::size_t(333) * h * 4), hdr(std::size_t(333) * 211 * 4);
        CHdrResampler::ResampleRows(rgbe.data(), w, h, temporary.data(), 333);
        CHdrResampler::ResampleColumns(temporary.data(), 333, h, hdr.data(), 333, 211);
        std::vector<std::uint8_t> all(a.begin(), a.end());
        for (std::uint16_t v : b)
            all.insert(all.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
        all.insert(all.end(), hdr.begin(), hdr.end());
        return all;
    };
    const auto single = run(1);
    const auto several = run(7);
    // The count goes back to 0 before the expectation, so a failure does not leave later tests
    // running with seven workers.
    SetWorkerThreadCount(0);
    EXPECT_EQ(single, several);
}
