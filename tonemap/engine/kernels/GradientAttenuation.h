#pragma once
// Plane helpers of the gradient-domain compression: a Gaussian pyramid of the log
// luminance, the gradient magnitude of each level, and the attenuation map that scales large
// gradients down level by level; plus the percentile pair that normalises the result.

#include <vector>

#include "image/FloatPlane.h"

// Separable [1 2 1] / 4 blur; a border value counts itself in place of the missing
// neighbour: (3 c + next) / 4. in and out may be the same plane.
void BlurPlane121(const FloatPlane& in, FloatPlane& out);

// out = the means of the 2 x 2 blocks of in; an odd last row or column is dropped.
void HalvePlane(const FloatPlane& in, FloatPlane& out);

// out = HalvePlane(BlurPlane121(in)), without the blurred plane in between.
void BlurAndHalvePlane(const FloatPlane& in, FloatPlane& out);

// levels[0] = a copy of in; level k = HalvePlane(BlurPlane121(level k - 1)).
void BuildPlanePyramid(const FloatPlane& in, std::vector<FloatPlane>& levels, int count);

// Central-difference gradient magnitude of pyramid level k (spacing 2^(k + 1), a missing
// neighbour replaced by the centre) into out; returns its mean.
float GradientMagnitude(const FloatPlane& level, FloatPlane& out, int k);

// out (already sized) = in at half resolution, nearest cell: in[min(x / 2, w - 1), min(y / 2, h - 1)].
void UpsamplePlaneNearest(const FloatPlane& in, FloatPlane& out);

// The attenuation map at width x height (the size of gradients[0]): per level the factor
// (a / |G|) (|G| / a)^beta with a = alphaFactor x the level's mean gradient (1 where
// |G| <= 0.0001), coarse levels brought up by nearest upsampling and a [1 2 1] blur and
// multiplied into the finer ones. Without levels (a picture too small for a pyramid) the
// map is 1 everywhere: the gradients stay as they are.
void BuildAttenuationMap(FloatPlane& map, int width, int height, const std::vector<FloatPlane>& gradients,
                         const std::vector<float>& averages, float alphaFactor, float beta);

// Values at positions trunc(count x fraction) of the plane's non-zero values in ascending
// order. False, leaving both values alone, when the plane has no non-zero value.
bool FindPercentiles(const FloatPlane& plane, float lowFraction, float& lowValue, float highFraction, float& highValue);
