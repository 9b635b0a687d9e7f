#pragma once
// The luminance step of the photographic operator: the luminance is scaled to the key against
// its log-average, then each pixel is compressed by the local average at the largest scale
// whose neighbourhood holds no strong contrast edge.

#include "image/FloatPlane.h"

struct PhotographicParams {
    float key = 0.18f;
    float phi = 8.0f;
    int scales = 8;
    int lowScale = 1;
    int highScale = 43;
    bool localScales = true;
};

// in -> out (allocated here at in's size). Throws std::bad_alloc when memory runs out.
void PhotographicToneMap(const FloatPlane& in, FloatPlane& out, const PhotographicParams& params);
