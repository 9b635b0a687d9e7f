#include "tonemap/engine/kernels/PhotographicPyramid.h"

#include <algorithm>
#include <cmath>

#include "tonemap/engine/kernels/LargeAllocation.h"

namespace {

constexpr double kTaps[5] = {0.05, 0.25, 0.4, 0.25, 0.05};

}  // namespace

CPhotographicPyramid::CPhotographicPyramid(const double* luminance, int width, int height)
    : m_luminance(luminance), m_width(width), m_height(height)
{
    const int longest = std::max(width, height);
    // A one-pixel picture has a negative exponent here: no level.
    const double exponent = std::floor(std::log(double(longest) - 0.5) / std::log(2.0));
    if (exponent < 0.0)
        return;
    const int f = int(exponent);
    m_side0 = 1 << f;
    m_levels.resize(std::size_t(f) + 1);
    for (int level = 0; level <= f; ++level) {
        const std::size_t side = std::size_t(m_side0 >> level);
        // Not initialised: BuildLevel writes every value.
        m_levels[std::size_t(level)].reset(new double[side * side]);
        PreferHugePages(m_levels[std::size_t(level)].get(), side * side * sizeof(double));
        BuildLevel(level);
    }
}

// Level 0 reads the luminance; level k the level before. 0 outside either.
double CPhotographicPyramid::SourceValue(int column, int row, int level) const
{
    if (column < 0 || row < 0)
        return 0.0;
    if (level == 0) {
        if (column >= m_width || row >= m_height)
            return 0.0;
        return m_luminance[std::size_t(row) * std::size_t(m_width) + std::size_t(column)];
    }
    const int side = m_side0 >> (level - 1);
    if (column >= side || row >= side)
        return 0.0;
    return m_levels[std::size_t(level) - 1][std::size_t(row) * std::size_t(side) + std::size_t(column)];
}

void CPhotographicPyramid::BuildLevel(int level)
{
    const int side = m_side0 >> level;
    double* values = m_levels[std::size_t(level)].get();
    // The source as a plain array, so that taps wholly inside it skip the bounds tests.
    const double* source = level == 0 ? m_luminance : m_levels[std::size_t(level) - 1].get();
    const int sourceWidth = level == 0 ? m_width : side * 2;
    const int sourceHeight = level == 0 ? m_height : side * 2;
#pragma omp parallel for schedule(dynamic, 16)
    for (int i = 0; i < side; ++i) {
        double* out = values + std::size_t(i) * std::size_t(side);
        const int top = 2 * i - 2;
        for (int j = 0; j < side; ++j) {
            const int left = 2 * j - 2;
            // Level 0 is square and usually larger than the picture: a window wholly outside
            // reads only zeros.
            if (left >= sourceWidth || top >= sourceHeight) {
                out[j] = 0.0;
                continue;
            }
            const bool inside = left >= 0 && top >= 0 && left + 4 < sourceWidth && top + 4 < sourceHeight;
            double sum = 0.0;
            for (int b = 0; b < 5; ++b) {
                const double* row = inside ? source + std::size_t(top + b) * std::size_t(sourceWidth) : nullptr;
                for (int a = 0; a < 5; ++a)
                    sum += kTaps[a] * kTaps[b] * (inside ? row[left + a] : SourceValue(left + a, top + b, level));
            }
            out[j] = sum;
        }
    }
}

CPhotographicPyramid::Tap CPhotographicPyramid::AxisTap(int coordinate, int scale) const
{
    const int side = m_side0 >> (scale - 1);
    const int spacing = 1 << scale;
    const int cell = std::min(coordinate / spacing, side - 1);
    return {cell, cell + 1 < side ? cell + 1 : cell, double(coordinate - spacing * cell) / double(spacing)};
}

double CPhotographicPyramid::Sample(int x, int y, int scale) const
{
    if (scale <= 0)
        return m_luminance[std::size_t(y) * std::size_t(m_width) + std::size_t(x)];
    return Sample(scale, AxisTap(x, scale), AxisTap(y, scale));
}
