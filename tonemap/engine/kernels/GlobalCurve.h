#pragma once
// The global photoreceptor curve of Eye Catching and Human Eye.

struct FloatPlane;

struct LuminanceStats {
    float maximum;
    float minimum;
    float logSum;  // sum of ln(y + 0.000023), in pixel order, single precision
};

// Extremes and log-sum of the luminance.
LuminanceStats MeasureLuminance(const FloatPlane& y);

// Replaces the radiances r, g, b by display values normalised to 0..1, each channel
// compressed against a mix of itself and the luminance y (mix 1: the luminance only).
void ApplyGlobalCurve(FloatPlane& r, FloatPlane& g, FloatPlane& b, const FloatPlane& y, float brightness, float mix);

// The same curve with the luminance statistics supplied by the caller: exponent from where
// ln average sits between logMin and logMax, adaptation exp(-level). The Smooth Compressor
// runs it at three levels with one set of statistics.
void ApplyZoneCurve(FloatPlane& r, FloatPlane& g, FloatPlane& b, const FloatPlane& y, float level, float mix,
                    float logMax, float logMin, float average);
