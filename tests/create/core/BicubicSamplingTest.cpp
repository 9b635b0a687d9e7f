/*
 * Tests the bicubic sampling helpers. BicubicIndices picks four neighbour indices along one axis.
 * The samplers read one channel of interleaved RGB through a pointer already offset to that
 * channel. SampleBicubicRgb16 samples all three channels at once. The tests cover exact results at
 * whole positions, constants staying constant, saturation when the curve overshoots, and indices
 * staying inside pictures of one to three pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "create/core/BicubicSampling.h"

TEST(BicubicSampling, WholePositionsGiveThePixelAndConstantsStayConstant)
{
    const int w = 5, h = 4;
    // The ramp gives each byte i * 7 mod 256, so neighbouring values differ. The flat buffer is 77
    // everywhere.
    std::vector<std::uint8_t> ramp(w * h * 3), flat(w * h * 3, 77);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = std::uint8_t(i * 7 % 256);
    for (double y : {0.0, 1.0, 2.5, 3.0})
        for (double x : {0.0, 1.0, 3.25, 4.0}) {
            int column[4], row[4];
            BicubicIndices(x, w, column);
            BicubicIndices(y, h, row);
            // The pointer is advanced by 1 to sample channel 1. A constant must come back
            // unchanged at fractional positions too.
            EXPECT_EQ(77, SampleBicubic8(flat.data() + 1, w, h, x, y, column, row));
            if (x == std::floor(x) && y == std::floor(y)) {
                EXPECT_EQ(ramp[(int(y) * w + int(x)) * 3 + 2], SampleBicubic8(ramp.data() + 2, w, h, x, y, column, row));
            }
        }
}

TEST(BicubicSampling, OvershootSaturates)
{
    // A hard edge overshoots on both sides with a = -1.
    const std::uint16_t values[] = {0, 0, 65535, 65535, 0, 0};
    std::vector<std::uint16_t> rgb;
    for (std::uint16_t v : values)
        rgb.insert(rgb.end(), {v, v, v});
    // The picture has one row, so all four row indices are 0.
    int column[4], row[4] = {0, 0, 0, 0};
    BicubicIndices(2.5, 6, column);
    // At 2.5 the two 65535 neighbours have 0 on both sides, so the curve overshoots above 65535
    // and saturates. At 1.5 the edge is symmetric, giving 32768. At 0.5 it undershoots below 0 and
    // clamps to 0.
    EXPECT_EQ(65535, SampleBicubic16(rgb.data(), 6, 1, 2.5, 0.0, column, row));
    BicubicIndices(1.5, 6, column);
    EXPECT_EQ(65535 / 2 + 1, SampleBicubic16(rgb.data(), 6, 1, 1.5, 0.0, column, row));
    BicubicIndices(0.5, 6, column);
    EXPECT_EQ(0, SampleBicubic16(rgb.data(), 6, 1, 0.5, 0.0, column, row));
}

TEST(BicubicSampling, IndicesStayInsideTinyPictures)
{
    for (int size : {1, 2, 3})
        for (double v = 0.0; v <= size - 1; v += 0.25) {
            int idx[4];
            BicubicIndices(v, size, idx);
            for (int i : idx) {
                EXPECT_GE(i, 0);
                EXPECT_LT(i, size);
            }
        }
}

TEST(BicubicSampling, RgbSamplerAgreesWithTheChannelSampler)
{
    const int w = 7, h = 6;
    std::vector<std::uint16_t> pixels(w * h * 3);
    // Multiplying by 40503 and keeping the low 16 bits scatters the values, so channels and
    // neighbours all differ.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint16_t((i * 40503u) & 0xffff);
    for (double y : {0.0, 0.3, 2.7, 5.0})
        for (double x : {0.0, 1.6, 4.25, 6.0}) {
            int column[4], row[4];
            BicubicIndices(x, w, column);
            BicubicIndices(y, h, row);
            std::uint16_t rgb[3];
            SampleBicubicRgb16(pixels.data(), w, x, y, column, row, rgb);
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(SampleBicubic16(pixels.data() + c, w, h, x, y, column, row), rgb[c]);
        }
}
