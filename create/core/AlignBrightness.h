#pragma once
// Brightness matching of two view crops for the alignment search: differently exposed frames
// of a bracket become comparable without stretching either crop on its own (a stretch turns a
// clipped crop black and an under-exposed one into a mask).

#include <cstdint>

// Maps the brightness v = (R + G + B) / 3 of current onto that of reference by histogram
// matching: one table, applied to all three channels of current. Both crops hold pixelCount
// RGB pixels.
void MatchCropBrightness(const std::uint8_t* reference, std::uint8_t* current, int pixelCount);
