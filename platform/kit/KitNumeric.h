#pragma once
// Conversions of computed coordinates and sizes to integers that cannot overflow.

// value rounded towards zero and limited to low..high; not-a-number gives low.
inline int KitClampToInt(double value, int low, int high)
{
    if (!(value >= low))
        return low;
    return value > high ? high : int(value);
}
