#include "tonemap/engine/kernels/PhotographicPyramid.h"

#include <algorithm>
#include <cmath>

#include "platform/base/ProgressPulse.h"
#include "platform/base/HugePages.h"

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
        Level& stored = m_levels[std::size_t(level)];
        stored.width = StoredExtent(level, level == 0 ? width : m_levels[std::size_t(level) - 1].width, width);
        stored.height = StoredExtent(level, level == 0 ? height : m_levels[std::size_t(level) - 1].height, height);
        const std::size_t count = std::size_t(stored.width) * std::size_t(stored.height);
        // Not initialised: BuildLevel writes every value.
        stored.values.reset(new double[count]);
        AdviseHugePages(stored.values.get(), count * sizeof(double));
        BuildLevel(level);
    }
}

int CPhotographicPyramid::StoredExtent(int level, int previousStored, int extent) const
{
    const int side = m_side0 >> level;
    // Cell i reads cells 2i - 2 .. 2i + 2 of the level before, which is 0 from previousStored on.
    const int reach = (previousStored + 1) / 2 + 1;
    // A look-up at scale level + 1 reads cell (extent - 1) / spacing and the one after it.
    const int lookedUp = ((extent - 1) >> (level + 1)) + 2;
    return std::min(side, std::max(reach, lookedUp));
}

std::size_t CPhotographicPyramid::StoredValues() const
{
    std::size_t count = 0;
    for (const Level& level : m_levels)
        count += std::size_t(level.width) * std::size_t(level.height);
    return count;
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
    const Level& before = m_levels[std::size_t(level) - 1];
    if (column >= before.width || row >= before.height)
        return 0.0;
    return before.values[std::size_t(row) * std::size_t(before.width) + std::size_t(column)];
}

void CPhotographicPyramid::BuildLevel(int level)
{
    Level& stored = m_levels[std::size_t(level)];
    // The source as a plain array, so that taps wholly inside it skip the bounds tests.
    const double* source = level == 0 ? m_luminance : m_levels[std::size_t(level) - 1].values.get();
    const int sourceWidth = level == 0 ? m_width : m_levels[std::size_t(level) - 1].width;
    const int sourceHeight = level == 0 ? m_height : m_levels[std::size_t(level) - 1].height;
    ParallelForWithPulse(0, stored.height, std::size_t(stored.width), [&](int i) {
        double* out = stored.values.get() + std::size_t(i) * std::size_t(stored.width);
        const int top = 2 * i - 2;
        for (int j = 0; j < stored.width; ++j) {
            const int left = 2 * j - 2;
            // Cells kept for the look-up may lie wholly outside the source: only zeros there.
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
    });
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
