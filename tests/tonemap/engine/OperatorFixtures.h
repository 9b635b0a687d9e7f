#pragma once
// Small HDR pictures for the operator tests.

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "image/HdrImage.h"
#include "image/Rgbe.h"
#include "platform/base/Parallel.h"

namespace operator_fixtures {

// A scene with a bright coloured window over a dark gradient: range and colour for every
// operator. colour(x, y, rgb) may override single pixels.
inline void MakeScene(CHdrImage& image, int width, int height,
                      const std::function<void(int, int, float*)>& override = nullptr)
{
    PixelBuffer pixels = NewPixelBuffer(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float base = std::exp(float(x) / float(width) * 8.0f - 4.0f) * (1.0f + float((x / 3 + y) % 5));
            const bool window = x > width / 2 && y < height / 3;
            float c[3] = {base * (window ? 40.0f : 1.3f), base * (window ? 38.0f : 0.9f),
                          base * (window ? 30.0f : 0.5f + float(y) / float(height))};
            if (override)
                override(x, y, c);
            RgbeEncode(c[0], c[1], c[2], &pixels[(std::size_t(y) * width + x) * 4]);
        }
    image.AdoptPixels(std::move(pixels), width, height);
}

inline void MakeFlat(CHdrImage& image, int width, int height, float value)
{
    MakeScene(image, width, height, [value](int, int, float* c) { c[0] = c[1] = c[2] = value; });
}

// Runs render once on one thread and once on eight; both outputs.
inline std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>> RunOnOneAndEightThreads(
    const std::function<std::vector<std::uint8_t>()>& render)
{
    SetWorkerThreadCount(1);
    auto one = render();
    SetWorkerThreadCount(8);
    auto eight = render();
    SetWorkerThreadCount(0);
    return {std::move(one), std::move(eight)};
}

}  // namespace operator_fixtures
