#pragma once
// The global photoreceptor curve of Eye Catching and Human Eye.

struct FloatPlane;

// Replaces the radiances r, g, b by display values normalised to 0..1, each channel
// compressed against a mix of itself and the luminance y (mix 1: the luminance only).
// scratch, when given, is a plane of y's size whose values the caller does not need: the
// curve keeps its logarithms there instead of allocating a plane of its own.
void ApplyGlobalCurve(FloatPlane& r, FloatPlane& g, FloatPlane& b, const FloatPlane& y, float brightness, float mix,
                      FloatPlane* scratch = nullptr);
