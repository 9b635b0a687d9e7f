#pragma once
// The blur and sharpen kernels: a stack blur of one 8-bit plane, the recursive Gaussian of one
// 8-bit plane and of interleaved 8-bit, 16-bit and float pixels, the unsharp mask with a
// threshold, and a hue-weighted unsharp mask. All work in place on row-major pixels, top row
// first, rows unpadded. Interleaved pixels are elementsPerPixel values apart; only the first
// three (R, G, B) of each pixel are touched.
//
// Rows and columns are split across threads; results are the same for any thread count.

#include <cstdint>

class CImageFilters {
public:
    virtual ~CImageFilters() = default;

    // Triangle-weighted blur with radius x along rows, then radius y down columns; each radius is
    // capped at 254 and 0 skips its pass. Samples beyond the ends repeat the edge pixel.
    static void StackBlur(std::uint8_t* plane, int width, int height, int radiusX, int radiusY);

    // Recursive Gaussian with sigma = size / 2; does nothing when size < 0.62 or a side is below 3.
    // Integer results are rounded to the nearest value, so a constant picture stays constant.
    static void GaussBlurPlane(std::uint8_t* plane, int width, int height, double size);
    static void GaussBlur8(std::uint8_t* pixels, int width, int height, double size, int elementsPerPixel);
    static void GaussBlur16(std::uint16_t* pixels, int width, int height, double size, int elementsPerPixel);
    static void GaussBlurFloat(float* pixels, int width, int height, double size, int elementsPerPixel);

    // pixel + amount * (pixel - blurred); differences with |2d| below threshold are left alone.
    static void UnsharpMask8(std::uint8_t* pixels, int width, int height, double size, double amount, int threshold,
                             int elementsPerPixel);
    static void UnsharpMask16(std::uint16_t* pixels, int width, int height, double size, double amount,
                              int threshold, int elementsPerPixel);
    static void UnsharpMaskFloat(float* pixels, int width, int height, double size, double amount, double threshold,
                                 int elementsPerPixel);

    // Unsharp mask weighted by the blurred pixel's saturation and a hue table: strongest on reds
    // and blues, about half on greens, none on greys.
    static void HueWeightedSharpen8(std::uint8_t* pixels, int width, int height, double size, double amount,
                                    int threshold, int elementsPerPixel);
    static void HueWeightedSharpen16(std::uint16_t* pixels, int width, int height, double size, double amount,
                                     int threshold, int elementsPerPixel);
};
