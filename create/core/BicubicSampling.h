#pragma once
// Cubic convolution sampling (a = -1) of one channel of packed pixels, as the alignment
// apply uses it; the caller picks the four columns and rows around the sample point.

#include <cstdint>

// The four rows (or columns) around v in a picture of size pixels, repeated at the border.
void BicubicIndices(double v, int size, int indices[4]);

std::uint8_t SampleBicubic8(const std::uint8_t* channel, int width, int height, double x, double y,
                            const int column[4], const int row[4], int valuesPerPixel = 3);
std::uint16_t SampleBicubic16(const std::uint16_t* channel, int width, int height, double x, double y,
                              const int column[4], const int row[4], int valuesPerPixel = 3);

// All three channels of a packed R, G, B pixel at once, with the same result per channel as
// the single-channel samplers.
void SampleBicubicRgb8(const std::uint8_t* pixels, int width, double x, double y, const int column[4],
                       const int row[4], std::uint8_t out[3]);
void SampleBicubicRgb16(const std::uint16_t* pixels, int width, double x, double y, const int column[4],
                        const int row[4], std::uint16_t out[3]);
