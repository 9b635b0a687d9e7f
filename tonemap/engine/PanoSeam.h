#pragma once
// The 360-degree panorama helpers: widening a picture by its own wrapped-around first columns,
// and the seam blend that cuts the extension off again while fading it into the left edge, so
// the saved picture joins at its left and right borders.

#include <cstddef>
#include <cstdint>

// Copies an RGB picture of width w into one of width w + columns: column x takes the old
// column x when x < w, else x - w of the same row. A negative count keeps each row's first
// w + columns pixels, which undoes a widening. Strides count elements, not pixels.
template <typename T>
void WidenPanoRows(const T* source, std::size_t sourceStride, T* target, std::size_t targetStride, int width,
                   int height, int columns)
{
    const int newWidth = width + columns;
    for (int y = 0; y < height; ++y) {
        const T* in = source + std::size_t(y) * sourceStride;
        T* out = target + std::size_t(y) * targetStride;
        for (int x = 0; x < newWidth; ++x) {
            const int from = x < width ? x : x - width;
            for (int c = 0; c < 3; ++c)
                out[std::size_t(x) * 3 + c] = in[std::size_t(from) * 3 + c];
        }
    }
}

// Writes the w - extension wide blend of a widened RGB render: the left `extension` columns
// fade from the rendering of the wrapped copy (column w - extension + x, which continues the
// right edge) into the left edge itself; the rest is copied. f = x / extension in single
// precision and values are truncated, so 8- and 16-bit results agree with each other.
template <typename T>
void BlendPanoSeam(const T* source, std::size_t sourceStride, T* target, std::size_t targetStride, int width,
                   int height, int extension)
{
    const int newWidth = width - extension;
    for (int y = 0; y < height; ++y) {
        const T* in = source + std::size_t(y) * sourceStride;
        T* out = target + std::size_t(y) * targetStride;
        for (int x = 0; x < newWidth; ++x) {
            if (x >= extension) {
                for (int c = 0; c < 3; ++c)
                    out[std::size_t(x) * 3 + c] = in[std::size_t(x) * 3 + c];
                continue;
            }
            const float f = float(x) / float(extension);
            const T* wrapped = in + std::size_t(newWidth + x) * 3;
            const T* own = in + std::size_t(x) * 3;
            for (int c = 0; c < 3; ++c)
                out[std::size_t(x) * 3 + c] = T((1.0f - f) * float(wrapped[c]) + f * float(own[c]));
        }
    }
}
