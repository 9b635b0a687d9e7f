/*
 * Tests CFloatHistogram: placing values into double-precision bins, clipping with redistribution
 * of the excess, cumulative maps and interpolated lookup, percentiles, and blending a map with the
 * identity ramp.
 */
#include <gtest/gtest.h>

#include <vector>

#include "image/FloatHistogram.h"

namespace {

// Allocates the range and then writes the bins directly, giving exact inputs for each test.
CFloatHistogram WithBins(const std::vector<double>& bins, float minimum, float maximum)
{
    CFloatHistogram histogram;
    histogram.Allocate(int(bins.size()), minimum, maximum);
    for (std::size_t i = 0; i < bins.size(); ++i)
        histogram.GetBins()[i] = bins[i];
    return histogram;
}

std::vector<double> Bins(const CFloatHistogram& histogram)
{
    return std::vector<double>(histogram.GetBins(), histogram.GetBins() + histogram.GetCount());
}

}  // namespace

TEST(FloatHistogram, AllocateMakesAtLeastOneBin)
{
    CFloatHistogram histogram;
    // A count of 0 still gives one bin.
    histogram.Allocate(0, 0.0f, 1.0f);
    EXPECT_EQ(1, histogram.GetCount());
}

TEST(FloatHistogram, AddPlacesValuesAndIgnoresOutsiders)
{
    CFloatHistogram histogram;
    histogram.Allocate(5, 0.0f, 1.0f);
    histogram.Fill(0.0f);
    histogram.Add(1.0f, 1.0f);        // the maximum lands in the last bin
    histogram.Add(0.0f, 2.0f);
    histogram.Add(0.5f, 1.0f);        // 0.5 * 4 = bin 2
    histogram.Add(-1e-7f, 1.0f);      // just below the minimum
    histogram.Add(1.0001f, 1.0f);
    histogram.Add(0.0f / 0.0f, 1.0f); // NaN
    // Values below the minimum, above the maximum, and NaN are dropped and add nothing to the
    // total, which is 2 + 1 + 1 = 4.
    EXPECT_EQ((std::vector<double>{2, 0, 1, 0, 1}), Bins(histogram));
    EXPECT_EQ(4.0, histogram.GetTotal());
}

TEST(FloatHistogram, CountsExactlyBeyondSinglePrecision)
{
    CFloatHistogram histogram;
    histogram.Allocate(2, 0.0f, 1.0f);
    histogram.Fill(0.0f);
    // 2^24 is where a float counter stops rising by 1. The bins are doubles, so 16,777,226 adds of
    // 1 must all count.
    const int samples = (1 << 24) + 10;
    for (int i = 0; i < samples; ++i)
        histogram.Add(0.0f, 1.0f);
    EXPECT_EQ(double(samples), histogram.GetBin(0));
}

TEST(FloatHistogram, ClipSpreadsTheExcessOverTheBins)
{
    CFloatHistogram histogram = WithBins({10, 0, 0, 2}, 0.0f, 1.0f);
    histogram.ClipAndRedistribute(1.0f);  // limit 12 / 4 = 3
    // The excess of 7 from bin 0 fills bins 1 and 2 up to the limit with 3 each, and the last 1
    // brings bin 3 up to 3.
    EXPECT_EQ((std::vector<double>{3, 3, 3, 3}), Bins(histogram));
}

TEST(FloatHistogram, ClipWithHighFactorChangesNothing)
{
    CFloatHistogram histogram = WithBins({5, 1, 0, 7, 2}, 0.0f, 1.0f);
    // The limit of 100 times the mean (3) is 300, which no bin reaches.
    histogram.ClipAndRedistribute(100.0f);
    EXPECT_EQ((std::vector<double>{5, 1, 0, 7, 2}), Bins(histogram));
}

TEST(FloatHistogram, ClipStopsWhenLessThanOneUnitIsLeft)
{
    // Limit 2, excess 3.5: one unit fills bin 1, the half that remains is dropped.
    CFloatHistogram histogram = WithBins({5.5, 0}, 0.0f, 1.0f);
    histogram.ClipAndRedistribute(1.0f);
    EXPECT_EQ((std::vector<double>{2, 2}), Bins(histogram));
}

TEST(FloatHistogram, CumulativeMapOfOneSpikeIsAStep)
{
    CFloatHistogram source;
    source.Allocate(500, 0.0f, 255.0f);
    source.Fill(0.0f);
    for (int i = 0; i < 1000; ++i)
        source.Add(0.0f, 1.0f);
    CFloatHistogram map;
    // Returns the source total. The map has one more entry than the source has bins: entry 0 is 0,
    // and from entry 1 onward it is 1, because every count sits in the first bin.
    EXPECT_EQ(1000.0f, map.MakeCumulativeMap(source, 0.0f, 1.0f));
    ASSERT_EQ(501, map.GetCount());
    EXPECT_EQ(0.0, map.GetBin(0));
    for (int i = 1; i < 501; ++i)
        ASSERT_EQ(1.0, map.GetBin(i)) << i;
    EXPECT_EQ(0.0f, map.Lookup(0.0f));
    EXPECT_EQ(1.0f, map.Lookup(1.0f));
}

TEST(FloatHistogram, CumulativeMapOfEmptySourceIsFlat)
{
    CFloatHistogram source = WithBins({0, 0, 0}, 0.0f, 10.0f);
    CFloatHistogram map;
    // An empty source gives every entry the low value passed in, and a total of 0.
    EXPECT_EQ(0.0f, map.MakeCumulativeMap(source, 0.25f, 1.0f));
    EXPECT_EQ((std::vector<double>{0.25, 0.25, 0.25, 0.25}), Bins(map));
    EXPECT_EQ(10.0f, map.GetMaximum());  // the range stays the source's
}

TEST(FloatHistogram, LookupInterpolatesBetweenEntries)
{
    CFloatHistogram source = WithBins({1, 3}, 0.0f, 1.0f);
    CFloatHistogram map;
    map.MakeCumulativeMap(source, 0.0f, 1.0f);  // entries 0, 0.25, 1
    EXPECT_FLOAT_EQ(0.125f, map.Lookup(0.5f));
    // An input below the range gives the first entry; a map never built answers 0.
    EXPECT_FLOAT_EQ(0.0f, map.Lookup(-3.0f));
    CFloatHistogram empty;
    EXPECT_EQ(0.0f, empty.Lookup(0.5f));
}

TEST(FloatHistogram, PercentilesFindTheBinWhereTheCountIsReached)
{
    // Ten equal bins of 10 over 0..100, so each percentile answer lands on a multiple of 10.
    CFloatHistogram histogram = WithBins(std::vector<double>(10, 10.0), 0.0f, 100.0f);
    EXPECT_EQ(0.0f, histogram.LowerPercentile(0.1f));
    EXPECT_EQ(20.0f, histogram.LowerPercentile(0.25f));
    EXPECT_EQ(80.0f, histogram.UpperPercentile(0.1f));
    CFloatHistogram empty;
    EXPECT_EQ(0.0f, empty.UpperPercentile(0.1f));
}

TEST(FloatHistogram, BlendWithIdentityMixesWithTheRamp)
{
    CFloatHistogram map = WithBins({1, 1, 1, 1}, 0.0f, 1.0f);
    // A weight of 0 replaces the map with the ramp i / count. Blending the ramp with weight 1
    // keeps it. Half of {1, 1} and half of {0, 0.5} give {0.5, 0.75}.
    map.BlendWithIdentity(0.0f);
    EXPECT_EQ((std::vector<double>{0, 0.25, 0.5, 0.75}), Bins(map));
    map.BlendWithIdentity(1.0f);
    EXPECT_EQ((std::vector<double>{0, 0.25, 0.5, 0.75}), Bins(map));
    CFloatHistogram half = WithBins({1, 1}, 0.0f, 1.0f);
    half.BlendWithIdentity(0.5f);
    EXPECT_EQ((std::vector<double>{0.5, 0.75}), Bins(half));
}
