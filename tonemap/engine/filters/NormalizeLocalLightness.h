#pragma once
// Local lightness normalisation: pixels clearly darker than their surroundings go to black,
// clearly brighter ones to white, the rest keep their blurred lightness.

#include <cstdint>

// In place on width x height pixels of `channels` bytes (the lightness is written to the first
// three of each pixel when channels >= 3). radius sets the surroundings' blur, a the pixel's own
// blur (radius max(1, 10 * (1 - a))), b and c the shares of dark and bright ratios that go to
// black and white, d the ratio that separates them. False, with the plane unchanged, when
// working memory cannot be had.
bool NormalizeLocalLightnessPlane(std::uint8_t* plane, int width, int height, int channels, double radius, double a,
                                  double b, double c, double d);
