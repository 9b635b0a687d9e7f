#pragma once
// The light mask's curve as the engine keeps it: ten point slots (x = -1 marks a free one)
// and the 256-entry mask table sampled from the curve.

#include "image/CurveTable.h"

#include <array>
#include <vector>

inline constexpr int kLightMaskSlots = 10;
inline constexpr int kLightMaskTableSize = 256;
inline constexpr int kLightMaskTableSteps = 100;

// The usable points of the slots in slot order: x above -1, both values finite and within
// 0..1. Fewer than two such points give the default curve (0, 1), (1, 0).
std::vector<CurvePoint> LightMaskPointsFromSlots(const std::array<float, 10>& xs, const std::array<float, 10>& ys);
// The points into the slots in order, the rest -1; points after the tenth all land in the last
// slot, so the last of them stays there.
void PackLightMaskSlots(const std::vector<CurvePoint>& points, std::array<float, 10>& xs, std::array<float, 10>& ys);
// The mask curve's spline is tighter than the colour curves'; the Light Mask editor draws it so.
inline constexpr double kLightMaskCurveTension = 0.1;
// Samples the mask curve through points (sorted by x first) into 256 mask values 0..255,
// 100 steps per segment, at the mask's tension: the dialog and every other caller the same.
void SampleLightMaskTable(const std::vector<CurvePoint>& points, float* table);
