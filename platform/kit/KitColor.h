#pragma once
// Colours as the kit passes them: a colour value 0x00BBGGRR, and palette entries stored
// blue, green, red, reserved.

#include <cstdint>

using KitColorRef = std::uint32_t;

struct KitRgbQuad {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t reserved = 0;
};

inline constexpr int kKitPaletteSize = 256;

constexpr KitColorRef KitRgb(int red, int green, int blue)
{
    return KitColorRef(red & 0xFF) | (KitColorRef(green & 0xFF) << 8) | (KitColorRef(blue & 0xFF) << 16);
}
constexpr int KitRedOf(KitColorRef color) { return int(color & 0xFF); }
constexpr int KitGreenOf(KitColorRef color) { return int((color >> 8) & 0xFF); }
constexpr int KitBlueOf(KitColorRef color) { return int((color >> 16) & 0xFF); }
constexpr KitColorRef KitColorOf(const KitRgbQuad& entry) { return KitRgb(entry.red, entry.green, entry.blue); }

// Squared distance of two colours in RGB space.
constexpr std::int64_t KitColorDistance2(KitColorRef a, KitColorRef b)
{
    const std::int64_t dr = KitRedOf(a) - KitRedOf(b);
    const std::int64_t dg = KitGreenOf(a) - KitGreenOf(b);
    const std::int64_t db = KitBlueOf(a) - KitBlueOf(b);
    return dr * dr + dg * dg + db * db;
}

// True when the colours are equal, or when tolerance is not 0 and their squared RGB
// distance is at most tolerance.
constexpr bool KitColorsClose(KitColorRef a, KitColorRef b, std::int64_t tolerance)
{
    return a == b || (tolerance != 0 && KitColorDistance2(a, b) <= tolerance);
}
