#pragma once
// Wavelet noise reduction: an à-trous wavelet decomposition of each channel in a square-root
// domain, five levels soft-thresholded, the picture rebuilt in place.

#include <cstdint>

// One pass of the à-trous hat filter along a line of size elements spaced stride apart:
// out[i] = 2 in[i] + in[i - step] + in[i + step], the borders mirrored (repeatedly, so lines
// shorter than 2 step + 1 stay inside the line).
void HatTransform(float* out, const float* in, int stride, int size, int step);

// 0 and nothing changed when amount <= 0 (or there is no picture); else 1. A picture whose
// working memory cannot be had is left as it is (and 1 returned, as the step ran).
int WaveletDenoise(std::uint8_t* rgb, int width, int height, double amount);
// The same on 16-bit values, on the 8-bit scale (value / 257), so the amount means the same.
int WaveletDenoise16(std::uint16_t* rgb, int width, int height, double amount);
