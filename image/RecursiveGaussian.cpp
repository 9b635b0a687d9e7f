/*
 * Turns a blur size into the recursive filter's weights: sigma is half the size, q comes from one
 * of two fits split at sigma 2.5, and b0..b3 are normalised by b0.
 */
#include "image/RecursiveGaussian.h"

#include <cmath>

CRecursiveGaussian::CRecursiveGaussian(double size)
{
    // The negated test also rejects NaN; an inactive filter keeps its identity defaults of b 1 and
    // c 0.
    if (!(size >= 0.62) || !std::isfinite(size))
        return;
    const double sigma = size / 2.0;
    const double q = sigma < 2.5 ? 3.97156 - 4.14554 * std::sqrt(1.0 - 0.26891 * sigma) : 0.98711 * sigma - 0.96330;
    const double q2 = q * q;
    const double q3 = q2 * q;
    const double b0 = 1.57825 + 2.44413 * q + 1.4281 * q2 + 0.422205 * q3;
    const double b1 = 2.44413 * q + 2.85619 * q2 + 1.26661 * q3;
    const double b2 = -(1.4281 * q2 + 1.26661 * q3);
    const double b3 = 0.422205 * q3;
    m_b = 1.0 - (b1 + b2 + b3) / b0;
    m_c1 = b1 / b0;
    m_c2 = b2 / b0;
    m_c3 = b3 / b0;
    m_active = true;
}
