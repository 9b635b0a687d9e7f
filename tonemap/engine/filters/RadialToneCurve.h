#pragma once
// The per-channel tone curves the radial filters blend towards outside their light areas:
// a brightness drop followed by a raised black point.

#include <array>
#include <cstdint>

using RadialToneTable = std::array<std::uint8_t, 256>;
using RadialToneTables = std::array<RadialToneTable, 3>;  // red, green, blue

// Entry i: i darkened by bias (in 255ths, negative darkens), then levels with black point
// blackPoint; rounded and limited to 0..255.
RadialToneTable BuildRadialToneTable(int blackPoint, int bias);
// The three tables of a radial filter (12..19); identity tables for any other filter.
RadialToneTables BuildRadialToneTables(int filter);
