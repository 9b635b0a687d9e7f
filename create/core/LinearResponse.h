#pragma once
// RAW and Radiance sources hold linear values: the normal camera curve on them bands the
// radiance, so a list of only such sources merges with the linear response instead.

#include "image/SourceExposure.h"

// The response the merge uses for the chosen one: 1 (linear) when every source is 16-bit and
// the choice is 0 (normal camera); the choice otherwise.
int EffectiveResponse(const SourceExposureList& sources, int response);
