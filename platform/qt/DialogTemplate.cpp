/*
 * Rounded integer scaling used by the dialog-unit conversions.
 */
#include "platform/qt/DialogTemplate.h"

#include <cstdint>
#include <cstdlib>

int MulDiv(int n, int num, int den)
{
    if (den == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(n) * num;
    // A 64-bit product cannot overflow; adding half the divisor rounds halves up, e.g. MulDiv(3,
    // 6, 4): 18/4 → 5.
    const std::int64_t magnitude = (std::llabs(product) + std::llabs(den) / 2) / std::llabs(den);
    const bool negative = (product < 0) != (den < 0);
    return static_cast<int>(negative ? -magnitude : magnitude);
}
