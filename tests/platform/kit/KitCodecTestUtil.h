#pragma once
// Small helpers for the codec tests: synthetic pictures and kit calls on files.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit/KitError.h"
#include "platform/kit/io/KitSource.h"

// A smooth RGB gradient that survives lossy coding well.
inline std::vector<std::uint8_t> GradientRgb(int width, int height)
{
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
            p[0] = std::uint8_t(x * 255 / (width - 1));
            p[1] = std::uint8_t(y * 255 / (height - 1));
            p[2] = std::uint8_t(128);
        }
    return rgb;
}

inline int MaxAbsDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t count)
{
    int worst = 0;
    for (std::size_t i = 0; i < count; ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

// Opens a file destination, runs the writer and commits; the writer's or the close's error.
inline int WriteWith(const std::string& path, const std::function<int(KitDestination&)>& writer)
{
    auto destination = KitOpenFileDestination(path);
    if (!destination)
        return KitGetLastError();
    const int error = writer(*destination);
    const bool closed = KitCloseDestination(destination);
    return error != KIT_OK ? error : (closed ? KIT_OK : KIT_ERR_WRITE);
}

inline std::unique_ptr<KitSource> OpenOrDie(const std::string& path)
{
    auto source = KitOpenFileSource(path);
    if (!source)
        throw std::runtime_error("cannot open " + path);
    return source;
}
