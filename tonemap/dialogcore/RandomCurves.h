#pragma once
// The two points the ".." buttons add to the Curves and Hue Shift editors, drawn from a
// generator of numbers in 0..1 in a fixed order, kept a minimum distance apart in x.

#include "platform/archive/CurvePoints.h"

#include <functional>

struct RandomPointPair {
    CurvePoint first;
    CurvePoint second;
};

using UnitRandom = std::function<float()>;

// x1, a, x2, b drawn in that order; x values at least 0.3 apart; y near the identity line.
RandomPointPair RandomCurvePoints(const UnitRandom& rnd);
// x1, y1, x2, y2 drawn in that order; x within 0.1..1, at least 0.2 apart; y2 near y1.
RandomPointPair RandomHueShiftPoints(const UnitRandom& rnd);
// The C generator scaled to 0..1 (whatever RAND_MAX is).
float CRandomUnit();
