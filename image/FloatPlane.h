#pragma once
// A single-channel float image: the working format of the tone-mapping operators.
// Values are row-major, top row first; the pixel (x, y) is data[x + y * width].

#include <cstddef>
#include <memory>

struct FloatPlane {
    std::unique_ptr<float[]> data;
    int width = 0;
    int height = 0;

    // Stores the size and allocates width x height floats, not initialised. A non-positive
    // side leaves the plane without data. Throws std::bad_alloc when memory runs out.
    void Allocate(int newWidth, int newHeight);
    // Releases the data; the size stays.
    void Free() { data.reset(); }

    std::size_t Count() const { return std::size_t(width > 0 ? width : 0) * std::size_t(height > 0 ? height : 0); }
    float* Row(int y) { return data.get() + std::size_t(y) * std::size_t(width); }
    const float* Row(int y) const { return data.get() + std::size_t(y) * std::size_t(width); }
};
