#pragma once
// Whole-picture finishing steps on 8-bit and 16-bit results: clarity, de-haze, Orton glow.

#include <cstdint>

// Hue-weighted local-contrast sharpening; stronger on wider pictures, at most 1.9.
double ClarityAmount(int width);
void ApplyClarity8(std::uint8_t* rgb, int width, int height);
void ApplyClarity16(std::uint16_t* rgb, int width, int height);
// A wide, weak unsharp mask (wider than the 8-bit one).
void ApplyDehaze8(std::uint8_t* rgb, int width, int height);
void ApplyDehaze16(std::uint16_t* rgb, int width, int height);
// Whether the filter has the Orton glow.
bool HasOrtonGlow(int filter);
// The picture screened with itself, times its blurred copy; size is the blur size. Leaves
// the picture as it is when the copy cannot be allocated.
void ApplyOrtonGlow8(std::uint8_t* rgb, int width, int height, float size);
void ApplyOrtonGlow16(std::uint16_t* rgb, int width, int height, float size);
