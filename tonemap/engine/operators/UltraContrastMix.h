#pragma once
// Ultra-Contrast's global step, shared by its HDR form and its form for ordinary photographs.

#include <cstdint>

struct FloatPlane;
class CCeilingEqualisation;

// Scales each pixel's X, Y, Z by the equalised over the scene luminance and turns it back into
// linear RGB, mixed with the histogram library's rendering (packed R, G, B bytes, or null):
// mix of the equalised colour, 1 - mix of the library's. Red goes into x, green into g, blue
// into z and the luminance on 0..255 into lum; y keeps the scene luminance.
void MixEqualisedColours(const CCeilingEqualisation& equalisation, FloatPlane& x, const FloatPlane& y, FloatPlane& z,
                         FloatPlane& g, FloatPlane& lum, const std::uint8_t* library, float mix);
