/*
 * Draws two curve points from a caller-supplied 0..1 generator, taking four numbers in a fixed
 * order. It then moves the second x away from the first when the two lie closer than the minimum
 * gap. Curve points keep y within a sixth of a unit of their x, and hue-shift points keep y2
 * within a quarter of a unit of y1.
 */
#include "tonemap/dialogcore/RandomCurves.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// Keeps the second x at least gap after the first, wrapping past 1.
void SpreadApart(float& x1, float& x2, float gap)
{
    if (std::fabs(x2 - x1) >= gap)
        return;
    // Example: x1 = 0.9 and x2 = 0.8 with gap 0.3 give x1 = 0.8 and x2 = 1.1, which wraps to 0.1.
    x1 = std::min(x1, x2);
    x2 = x1 + gap;
    if (x2 > 1.0f)
        x2 -= 1.0f;
}

float Clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

RandomPointPair RandomCurvePoints(const UnitRandom& rnd)
{
    float x1 = rnd();
    const float a = rnd();
    float x2 = rnd();
    const float b = rnd();
    SpreadApart(x1, x2, 0.3f);
    const float y1 = Clamp01((a - 0.5f) / 3.0f + x1);
    const float y2 = Clamp01((b - 0.5f) / 3.0f + x2);
    return {{x1, y1}, {x2, y2}};
}

RandomPointPair RandomHueShiftPoints(const UnitRandom& rnd)
{
    float x1 = 0.9f * rnd() + 0.1f;
    const float y1 = rnd();
    float x2 = 0.9f * rnd() + 0.1f;
    const float y2 = Clamp01((rnd() - 0.5f) / 2.0f + y1);
    SpreadApart(x1, x2, 0.2f);
    return {{x1, y1}, {x2, y2}};
}

float CRandomUnit()
{
    return float(double(std::rand()) / double(RAND_MAX));
}
