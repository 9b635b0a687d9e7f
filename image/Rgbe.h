#pragma once
// The RGBE pixel encoding shared by every writer of HDR pixels: three 8-bit mantissas and
// one shared exponent byte; a channel is mantissa * 2^(E - 136), and E = 0 is black.

#include <cmath>
#include <cstdint>

// Largest encodable value: every channel above it saturates at mantissa 255, exponent 255.
inline constexpr float kRgbeMaxValue = 255.0f * 0x1p119f;

namespace rgbe_detail {
// Negative and NaN channels become 0 before encoding; huge ones saturate.
template <typename T>
inline T Sanitize(T value)
{
    if (!(value > T(0)))
        return T(0);
    return value < T(kRgbeMaxValue) ? value : T(kRgbeMaxValue);
}

template <typename T>
inline std::uint8_t Mantissa(T value)
{
    // value * scale stays below 256 except by rounding; saturate rather than wrap to 0.
    const int m = int(value);
    return std::uint8_t(m > 255 ? 255 : m);
}
}  // namespace rgbe_detail

// Encodes with the scale computed in single precision (conversions and resamplers).
inline void RgbeEncode(float r, float g, float b, std::uint8_t* out)
{
    r = rgbe_detail::Sanitize(r);
    g = rgbe_detail::Sanitize(g);
    b = rgbe_detail::Sanitize(b);
    const float m = std::fmax(r, std::fmax(g, b));
    if (m < 1e-32f) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    int e = 0;
    const float f = std::frexp(m, &e);
    const float s = f * 256.0f / m;
    out[0] = rgbe_detail::Mantissa(r * s);
    out[1] = rgbe_detail::Mantissa(g * s);
    out[2] = rgbe_detail::Mantissa(b * s);
    out[3] = std::uint8_t(e + 128);
}

// Encodes with the scale computed in double precision (the exposure merge).
inline void RgbeEncodeDouble(double r, double g, double b, std::uint8_t* out)
{
    r = rgbe_detail::Sanitize(r);
    g = rgbe_detail::Sanitize(g);
    b = rgbe_detail::Sanitize(b);
    const double m = std::fmax(r, std::fmax(g, b));
    if (m < 1e-32) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    int e = 0;
    const double f = std::frexp(m, &e);
    const double s = f * 256.0 / m;
    out[0] = rgbe_detail::Mantissa(r * s);
    out[1] = rgbe_detail::Mantissa(g * s);
    out[2] = rgbe_detail::Mantissa(b * s);
    out[3] = std::uint8_t(e + 128);
}

// 2^(e - 136) in single precision: the value of mantissa 1 at exponent byte e.
inline float RgbeExponentScale(int e)
{
    return std::ldexp(1.0f, e - 136);
}
