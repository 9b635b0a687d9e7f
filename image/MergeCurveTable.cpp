/*
 * Supplies the default merge curves and samples a point list into the merge table through a
 * CCurveTable at the editors' tension.
 */
#include "image/MergeCurveTable.h"

#include <algorithm>

std::vector<CurvePoint> DefaultWeightingCurve() { return {{0.0, 0.0}, {0.5, 1.0}, {1.0, 0.0}}; }

std::vector<CurvePoint> DefaultResponseCurve() { return {{0.0, 0.0}, {1.0, 1.0}}; }

void SampleMergeCurve(const std::vector<CurvePoint>& points, std::vector<float>& table, bool sixteenBit)
{
    if (table.size() < kMergeCurveTableSize)
        table.resize(kMergeCurveTableSize, 0.0f);
    // Clears 65,537 entries even for 256 levels, so earlier 16-bit samples never linger.
    std::fill(table.begin(), table.begin() + 65537, 0.0f);
    CCurveTable curve;
    curve.m_dTension = kMergeCurveTension;
    curve.Points() = points;
    curve.SampleToTable(table.data(), sixteenBit ? 65536 : 256, sixteenBit ? 15000 : 100);
}
