/*
 * Allocates a float plane, then passes its whole byte span to the huge-page hint.
 */
#include "tonemap/engine/kernels/LargeAllocation.h"

#include "image/FloatPlane.h"
#include "platform/base/HugePages.h"

void AllocateLargePlane(FloatPlane& plane, int width, int height)
{
    plane.Allocate(width, height);
    AdviseHugePages(plane.data.get(), plane.Count() * sizeof(float));
}
