#pragma once
// A custom exposure-weighting or camera-response curve as the merge reads it: the curve
// sampled into a table of 256 levels, or 65,536 when any source holds 16-bit pixels, inside
// the creation workflow's 65,538-entry table. The HDR Options dialog and halvora-bench share it.

#include "image/CurveTable.h"

#include <cstddef>
#include <vector>

inline constexpr std::size_t kMergeCurveTableSize = 65538;
// The tension of the HDR Options dialog's curve editors.
inline constexpr double kMergeCurveTension = 0.1;

// The curves HDR Options starts from when no stored one can be read: the weighting a tent
// (0, 0) (0.5, 1) (1, 0), the response the identity (0, 0) (1, 1).
std::vector<CurvePoint> DefaultWeightingCurve();
std::vector<CurvePoint> DefaultResponseCurve();

// Clears the table's first 65,537 entries (growing it to kMergeCurveTableSize when smaller) and
// samples the curve into its first 256 or 65,536.
void SampleMergeCurve(const std::vector<CurvePoint>& points, std::vector<float>& table, bool sixteenBit);
