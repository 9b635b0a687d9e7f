/*
 * Tent weights for resampling: the value support at x = 0, falling linearly to zero at |x| =
 * support and staying zero beyond.
 */
#pragma once
// The triangle (tent) filter: max(0, support - |x|).

#include <cmath>

#include "image/ResampleFilter.h"

class CTriangleFilter : public CResampleFilter {
public:
    explicit CTriangleFilter(double support = 1.0) : m_support(support) {}
    double Weight(double x) const override
    {
        // With support 1, x = 0.25 weighs 0.75 and any |x| of 1 or more weighs 0.
        const double w = m_support - std::fabs(x);
        return w > 0.0 ? w : 0.0;
    }

private:
    double m_support;
};
