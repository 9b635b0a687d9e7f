/*
 * Scalar formulas for the finishing chain: linear vivid, one channel of hyperbolic vivid, levels
 * with gamma, and brightness with contrast.
 */
#include "tonemap/engine/finishing/FinishingMath.h"

#include <cmath>

void ApplyLinearVivid(float amount, float* r, float* g, float* b)
{
    const float k = 150.0f * amount;
    const float d = 2.0f * (255.0f - k);
    // d reaches 0 at amount 1.7 (k = 255), so the formula runs only for amounts in (0, 1.7).
    if (amount <= 0.0f || d <= 0.0f)
        return;
    const float r0 = *r, g0 = *g, b0 = *b;
    *r = (2.0f * 255.0f * r0 - k * (g0 + b0)) / d;
    *g = (2.0f * 255.0f * g0 - k * (r0 + b0)) / d;
    *b = (2.0f * 255.0f * b0 - k * (r0 + g0)) / d;
}

float VividChannel(float m, float c, float h)
{
    // With m the largest channel, c/m lies in 0..1, and h > 1 pulls c down: m 200, c 100, h 5
    // gives 6.25.
    return m * std::pow(c / m, h);
}

double LevelsCurve(int inLow, int inHigh, int outLow, int outHigh, double gamma, double x)
{
    double t = 255.0 * x - inLow;
    if (inHigh != inLow)
        t /= double(inHigh - inLow);
    if (gamma != 0.0) {
        const double p = std::pow(std::fabs(t), 1.0 / gamma);
        t = t < 0.0 ? -p : p;
    }
    // Example: inLow 50, inHigh 200, gamma 1, outLow 0, outHigh 255, x 0.5: t = (127.5 - 50) / 150
    // = 0.517, result 0.517.
    const double v = outHigh >= outLow ? outLow + t * (outHigh - outLow) : outLow - t * (outLow - outHigh);
    return v / 255.0;
}

float ContrastCurve(float bias, float contrast, float v)
{
    v = bias < 0.0f ? v * (1.0f + bias) : v + bias * (1.0f - v);
    if (contrast != 0.0f) {
        // Slope tan((contrast + 1) * pi / 4): 1 at 0, flat at -1, vertical towards +1.
        const float slope = std::tan((contrast + 1.0f) * 0.78539816f);
        // Contrast 0.5 gives slope tan(3pi/8) = 2.414, so 0.6 becomes 0.741.
        v = (v - 0.5f) * slope + 0.5f;
    }
    return v;
}
