#pragma once
// The global photoreceptor curve of Eye Catching and Human Eye.

struct FloatPlane;

struct LuminanceStats {
    float maximum;
    float minimum;
    float logSum;  // sum of ln(y + 0.000023), in pixel order, single precision
};

// Extremes and log-sum of the luminance. scratch is not needed any more (the logarithms go
// through a small buffer of their own); it is accepted so that callers need not change.
LuminanceStats MeasureLuminance(const FloatPlane& y, FloatPlane* scratch = nullptr);

// Replaces the radiances r, g, b by display values normalised to 0..1, each channel
// compressed against a mix of itself and the luminance y (mix 1: the luminance only).
// scratch as above.
void ApplyGlobalCurve(FloatPlane& r, FloatPlane& g, FloatPlane& b, const FloatPlane& y, float brightness, float mix,
                      FloatPlane* scratch = nullptr);

// The same curve with the luminance statistics supplied by the caller: exponent from where
// ln average sits between logMin and logMax, adaptation exp(-level). The Smooth Compressor
// runs it at three levels with one set of statistics.
void ApplyZoneCurve(FloatPlane& r, FloatPlane& g, FloatPlane& b, const FloatPlane& y, float level, float mix,
                    float logMax, float logMin, float average);
