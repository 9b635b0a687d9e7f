/*
 * Cubic convolution of packed pixels: BicubicIndices picks the neighbour rows and columns,
 * CubicWeights turns the fractional part of x and y into four weights each, Sample sums the 4x4
 * block, and Saturate clamps to the channel's range.
 */
#include "create/core/BicubicSampling.h"

#include <cmath>

namespace {

void CubicWeights(double t, double w[4])
{
    // The weights sum to 1 for any t; t = 0 gives 0, 1, 0, 0 (the pixel itself), t = 0.5 gives
    // -0.125, 0.625, 0.625, -0.125.
    w[0] = -t * (1.0 - t) * (1.0 - t);
    w[1] = 1.0 - 2.0 * t * t + t * t * t;
    w[2] = t * (1.0 + t - t * t);
    w[3] = -t * t * (1.0 - t);
}

template <typename T>
double Sample(const T* channel, int width, const double wx[4], const double wy[4], const int column[4],
              const int row[4], int stride)
{
    double result = 0.0;
    for (int j = 0; j < 4; ++j) {
        // stride is values per pixel, so a row holds width * stride values; channel already points
        // at the wanted channel.
        const T* line = channel + std::size_t(row[j]) * std::size_t(width) * std::size_t(stride);
        double across = 0.0;
        for (int i = 0; i < 4; ++i)
            across += wx[i] * double(line[std::size_t(column[i]) * std::size_t(stride)]);
        result += wy[j] * across;
    }
    // The 0.5 turns Saturate's truncation into rounding; negative weights can push the sum outside
    // the range.
    return result + 0.5;
}

template <typename T>
double Sample(const T* channel, int width, double x, double y, const int column[4], const int row[4], int stride)
{
    double wx[4], wy[4];
    CubicWeights(x - std::floor(x), wx);
    CubicWeights(y - std::floor(y), wy);
    return Sample(channel, width, wx, wy, column, row, stride);
}

// NaN-safe saturating store.
int Saturate(double value, int top)
{
    // A NaN fails this comparison too and stores 0.
    if (!(value > 0.0))
        return 0;
    return value >= double(top) ? top : int(value);
}

template <typename T>
void SampleRgb(const T* pixels, int width, double x, double y, const int column[4], const int row[4], T out[3],
               int top)
{
    double wx[4], wy[4];
    CubicWeights(x - std::floor(x), wx);
    CubicWeights(y - std::floor(y), wy);
    // pixels + c with stride 3 reads channel c, reusing one set of weights.
    for (int c = 0; c < 3; ++c)
        out[c] = T(Saturate(Sample(pixels + c, width, wx, wy, column, row, 3), top));
}

}  // namespace

void BicubicIndices(double v, int size, int indices[4])
{
    const int whole = int(v);
    // For v = 3.4 in a picture 10 wide the indices are 2, 3, 4, 5; for v = 0.5 they are 0, 0, 1,
    // 2.
    indices[0] = v < 1.0 ? 0 : whole - 1;
    indices[1] = v >= size - 1 ? size - 1 : whole;
    indices[2] = v >= size - 2 ? indices[1] : whole + 1;
    indices[3] = v >= size - 3 ? indices[2] : whole + 2;
}

std::uint8_t SampleBicubic8(const std::uint8_t* channel, int width, int /*height*/, double x, double y,
                            const int column[4], const int row[4], int valuesPerPixel)
{
    return std::uint8_t(Saturate(Sample(channel, width, x, y, column, row, valuesPerPixel), 255));
}

std::uint16_t SampleBicubic16(const std::uint16_t* channel, int width, int /*height*/, double x, double y,
                              const int column[4], const int row[4], int valuesPerPixel)
{
    return std::uint16_t(Saturate(Sample(channel, width, x, y, column, row, valuesPerPixel), 65535));
}

void SampleBicubicRgb8(const std::uint8_t* pixels, int width, double x, double y, const int column[4],
                       const int row[4], std::uint8_t out[3])
{
    SampleRgb(pixels, width, x, y, column, row, out, 255);
}

void SampleBicubicRgb16(const std::uint16_t* pixels, int width, double x, double y, const int column[4],
                        const int row[4], std::uint16_t out[3])
{
    SampleRgb(pixels, width, x, y, column, row, out, 65535);
}
