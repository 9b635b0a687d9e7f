#pragma once
// RGBE pixels as three floats for the resampling passes: decoded in single precision
// (exponent 0 is black), encoded by the single-precision RGBE rule.

#include <array>
#include <cstdint>

#include "image/Rgbe.h"

struct RgbeCodec {
    using Sample = std::uint8_t;
    static constexpr int kElements = 4;

    static void Decode(const std::uint8_t* pixel, float* value)
    {
        const float scale = Scales()[pixel[3]];
        value[0] = float(pixel[0]) * scale;
        value[1] = float(pixel[1]) * scale;
        value[2] = float(pixel[2]) * scale;
    }
    static void Encode(const float* value, std::uint8_t* pixel) { RgbeEncode(value[0], value[1], value[2], pixel); }

private:
    static const std::array<float, 256>& Scales()
    {
        static const std::array<float, 256> scales = [] {
            std::array<float, 256> s{};
            for (int e = 1; e < 256; ++e)
                s[std::size_t(e)] = RgbeExponentScale(e);
            return s;
        }();
        return scales;
    }
};
