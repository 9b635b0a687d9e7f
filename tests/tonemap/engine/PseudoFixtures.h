#pragma once
// Small ordinary photographs (packed 8-bit or 16-bit R, G, B) for the pseudo-HDR tests.

#include <cstdint>
#include <vector>

namespace pseudo_fixtures {

// A dark gradient with a bright warm window and some texture: contrast and colour.
inline std::vector<std::uint8_t> MakePhoto(int width, int height)
{
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool window = x > width / 2 && y < height / 3;
            const int base = 20 + 150 * x / width + ((x / 3 + y) % 5) * 6;
            std::uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
            p[0] = std::uint8_t(window ? 250 : base);
            p[1] = std::uint8_t(window ? 230 : base * 3 / 4);
            p[2] = std::uint8_t(window ? 180 : 30 + 120 * y / height);
        }
    return rgb;
}

inline std::vector<std::uint8_t> MakeFlatPhoto(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = r;
        rgb[i + 1] = g;
        rgb[i + 2] = b;
    }
    return rgb;
}

// The same picture at 16 bits, value x factor: with 257 the colours (value / 65535) equal
// the bytes' (byte / 255), with 256 the levels (value / 256) equal the bytes.
inline std::vector<std::uint16_t> Widen(const std::vector<std::uint8_t>& rgb, int factor = 257)
{
    std::vector<std::uint16_t> wide(rgb.size());
    for (std::size_t i = 0; i < rgb.size(); ++i)
        wide[i] = std::uint16_t(rgb[i] * factor);
    return wide;
}

}  // namespace pseudo_fixtures
