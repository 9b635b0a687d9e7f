#pragma once
// The luminance step of the gradient-domain operator: large gradients of the log luminance
// are attenuated scale by scale, and the luminance is rebuilt from the attenuated gradient
// field by a Poisson solve, then normalised to about 0..1.

#include <functional>

#include "image/FloatPlane.h"

// Compresses luminance into out (same size), normalised so that the 0.1th percentile of the
// result is 0 and the 99.5th is 1 (values above stay above 1; values at or below 0 become
// 0.0001). progress, when given, hears 10, 20, ... 90 as the steps finish.
//
// Defined results where the steps have none: a picture whose smaller side is below 32 has no
// pyramid, so no gradient is attenuated; an all-black picture is flat; a flat picture has a
// zero divergence and a zero solution, and a result without two distinct percentiles is left
// as the solve gave it (0.9999 for a flat picture).
void CompressGradientDomain(const FloatPlane& luminance, FloatPlane& out, float alphaFactor, float beta,
                            const std::function<void(int)>& progress = {});

// The two halves around the Poisson solve, for callers that measure the solve on its own.
// The divergence of the attenuated log-luminance gradients (progress hears 10 to 50):
void AttenuatedDivergence(const FloatPlane& luminance, FloatPlane& divergence, float alphaFactor, float beta,
                          const std::function<void(int)>& progress = {});
// The luminance from the solved log luminance, in place: exp(u) - 0.0001, then normalised.
void LuminanceFromLogSolution(FloatPlane& u);
