#pragma once
// Small per-value formulas of the finishing chain.

#include <cstddef>

// Linear vivid colours on values 0..1: each channel's distance from the other two is stretched.
void ApplyLinearVivid(float amount, float* r, float* g, float* b);
// m * (c / m)^h
float VividChannel(float m, float c, float h);
// Rebuilds 16-bit values from 8-bit ones, white to 65535.
inline void WidenTo16(const unsigned char* in, unsigned short* out, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        out[i] = (unsigned short)(in[i] * 257);
}

// Levels and gamma on 0..1.
double LevelsCurve(int inLow, int inHigh, int outLow, int outHigh, double gamma, double x);
// Brightness and contrast on 0..1. A negative bias scales towards black, a positive one moves
// towards white; a non-zero contrast then tilts the values about mid-grey (0 leaves them).
float ContrastCurve(float bias, float contrast, float v);

// Stores of finished colours: NaN gives 0, values saturate, the rest truncates toward zero.
inline unsigned char StoreByte(float c)
{
    if (!(c > 0.0f))
        return 0;
    return c >= 255.0f ? 255 : (unsigned char)(int)c;
}

// Values on 0..255 to 16 bits: white is 65535 (x 65535 / 255 = x 257).
inline unsigned short StoreWord(float c)
{
    const float v = c * 257.0f;
    if (!(v > 0.0f))
        return 0;
    return v >= 65535.0f ? 65535 : (unsigned short)(int)v;
}
