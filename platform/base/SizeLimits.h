#pragma once
// The picture sizes the program accepts from any source: no side over 65535 pixels and no
// picture over 2^29 pixels. Every reader checks a size against these before allocating.

#include <cstddef>
#include <cstdint>
#include <optional>

inline constexpr int kMaxImageSide = 65535;
inline constexpr std::size_t kMaxImagePixels = std::size_t(1) << 29;

// Pixel count of a width x height picture, or nothing when it is empty or over the limits.
inline std::optional<std::size_t> CheckedPixelCount(std::int64_t width, std::int64_t height)
{
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide)
        return std::nullopt;
    const std::size_t count = std::size_t(width) * std::size_t(height);
    if (count > kMaxImagePixels)
        return std::nullopt;
    return count;
}

// Byte count of a picture of the given size and bytes per pixel, or nothing when over the limits.
inline std::optional<std::size_t> CheckedByteCount(std::int64_t width, std::int64_t height, std::size_t bytesPerPixel)
{
    const auto pixels = CheckedPixelCount(width, height);
    if (!pixels)
        return std::nullopt;
    return *pixels * bytesPerPixel;  // at most 2^29 * small constant: cannot overflow size_t
}
