/*
 * Builds per-channel 256-entry lookup tables for the radial filters. Each filter has a black point
 * and a bias per channel, and every level is passed through ContrastCurve and then LevelsCurve.
 * BuildRadialToneTables indexes kFilterTones by filter - 12, which relies on IsRadialFilter having
 * limited the filter to 12..19.
 */
#include "tonemap/engine/filters/RadialToneCurve.h"

#include "tonemap/engine/filters/RadialMask.h"
#include "tonemap/engine/finishing/FinishingMath.h"

namespace {

struct ToneParameters {
    int blackPoint;
    int bias;  // 255ths
};

// Red, green, blue per filter 12..19.
constexpr ToneParameters kFilterTones[8][3] = {
    {{60, -50}, {60, -50}, {60, -50}},     // 12 "Vignette"
    {{60, -50}, {60, -50}, {60, -50}},     // 13 "Vignette Orton"
    {{60, -50}, {60, -50}, {60, -50}},     // 14 "Vignette Strong"
    {{10, -120}, {10, -120}, {10, -120}},  // 15 "Vignette Soft"
    {{40, -10}, {50, -15}, {90, -70}},     // 16 "Mysterious Light"
    {{80, -70}, {70, -60}, {20, -10}},     // 17 "Mysterious Light 2"
    {{70, -50}, {40, -20}, {60, -50}},     // 18 "Mysterious Light 3"
    {{70, -10}, {110, -30}, {110, -30}},   // 19 "Mysterious Light 4"
};

}  // namespace

RadialToneTable BuildRadialToneTable(int blackPoint, int bias)
{
    RadialToneTable table{};
    // For example, a bias of -50 becomes about -0.196.
    const float biasFraction = float(bias) / 255.0f;
    for (int i = 0; i < 256; ++i) {
        // The darkened value is kept unrounded (with its + 0.5) for the levels step.
        const float darkened = ContrastCurve(biasFraction, 0.0f, float(i) / 255.0f) * 255.0f + 0.5f;
        const double t = LevelsCurve(blackPoint, 255, 0, 255, 0.0, double(darkened) / 255.0) * 255.0 + 0.5;
        // t already carries the rounding + 0.5, so truncating rounds it; values outside 0..255 are
        // clamped first.
        table[std::size_t(i)] = t < 0.0 ? 0 : t >= 255.0 ? 255 : std::uint8_t(int(t));
    }
    return table;
}

RadialToneTables BuildRadialToneTables(int filter)
{
    RadialToneTables tables{};
    if (!IsRadialFilter(filter)) {
        // Identity tables leave other filters' colours unchanged.
        for (auto& table : tables)
            for (int i = 0; i < 256; ++i)
                table[std::size_t(i)] = std::uint8_t(i);
        return tables;
    }
    for (int channel = 0; channel < 3; ++channel) {
        // Row 0 belongs to filter 12.
        const ToneParameters& p = kFilterTones[filter - 12][channel];
        tables[std::size_t(channel)] = BuildRadialToneTable(p.blackPoint, p.bias);
    }
    return tables;
}
