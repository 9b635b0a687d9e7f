#pragma once
// Stores of computed values into pixel types: integers round to nearest and saturate, NaN
// becomes 0; floats are stored as they are.

#include <cstdint>

template <typename T>
struct PixelStore;

template <>
struct PixelStore<std::uint8_t> {
    static std::uint8_t Round(double v)
    {
        v += 0.5;
        if (!(v >= 1.0))
            return 0;
        return v >= 255.0 ? 255 : std::uint8_t(v);
    }
    // Truncates towards zero, then limits to 0..255.
    static std::uint8_t Truncate(double v)
    {
        if (!(v >= 1.0))
            return 0;
        return v >= 255.0 ? 255 : std::uint8_t(v);
    }
};

template <>
struct PixelStore<std::uint16_t> {
    static std::uint16_t Round(double v)
    {
        v += 0.5;
        if (!(v >= 1.0))
            return 0;
        return v >= 65535.0 ? 65535 : std::uint16_t(v);
    }
    static std::uint16_t Truncate(double v)
    {
        if (!(v >= 1.0))
            return 0;
        return v >= 65535.0 ? 65535 : std::uint16_t(v);
    }
};

template <>
struct PixelStore<float> {
    static float Round(double v) { return float(v); }
    static float Truncate(double v) { return float(v); }
};
