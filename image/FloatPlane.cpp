/*
 * Sizes a float plane and gives it a fresh buffer of floats.
 */
#include "image/FloatPlane.h"

void FloatPlane::Allocate(int newWidth, int newHeight)
{
    width = newWidth;
    height = newHeight;
    data.reset();
    if (newWidth > 0 && newHeight > 0)
        data.reset(new float[Count()]);
}
