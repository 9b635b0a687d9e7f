#pragma once
// Whole-picture finishing steps on 16-bit results, the counterparts of the engine's 8-bit
// clarity, de-haze and Orton glow.

#include <cstdint>

// Hue-weighted local-contrast sharpening; stronger on wider pictures, at most 1.9.
double ClarityAmount(int width);
void ApplyClarity16(std::uint16_t* rgb, int width, int height);
// A wide, weak unsharp mask (wider than the 8-bit one).
void ApplyDehaze16(std::uint16_t* rgb, int width, int height);
// Whether the filter has the Orton glow.
bool HasOrtonGlow(int filter);
// The picture screened with itself, times its blurred copy; size is the blur size. Leaves
// the picture as it is when the copy cannot be allocated.
void ApplyOrtonGlow8(std::uint8_t* rgb, int width, int height, float size);
void ApplyOrtonGlow16(std::uint16_t* rgb, int width, int height, float size);
