#pragma once
// Packed 8-bit or 16-bit RGB pixels as three floats for the resampling passes; sums are stored
// rounded to the nearest value (sum + 0.5, truncated) and saturated.

#include "image/PixelStore.h"

template <typename T>
struct RgbCodec {
    using Sample = T;
    static constexpr int kElements = 3;

    static void Decode(const T* pixel, float* value)
    {
        value[0] = float(pixel[0]);
        value[1] = float(pixel[1]);
        value[2] = float(pixel[2]);
    }
    static void Encode(const float* value, T* pixel)
    {
        pixel[0] = PixelStore<T>::Round(value[0]);
        pixel[1] = PixelStore<T>::Round(value[1]);
        pixel[2] = PixelStore<T>::Round(value[2]);
    }
};
