#pragma once
// The Gaussian pyramid of the photographic operator: square levels of doubles, each half the
// side of the one before, built with a 5-tap binomial kernel at spacing 2 from the luminance
// (level 0) or the level before. A scale sample is a bilinear look-up in the level of that
// scale, so every neighbourhood size costs the same.
//
// The square is as wide as the longest side, but beyond the picture's footprint (plus the
// kernel's reach and the look-up's right and lower neighbour) every level is 0. Only that
// part is stored, so a long thin picture costs memory in proportion to its pixels.

#include <memory>
#include <vector>

class CPhotographicPyramid {
public:
    // luminance: width x height doubles, row-major; it must outlive the pyramid. Pictures of
    // one pixel get no level at all (scale 0, the pixel itself, is always there).
    // Throws std::bad_alloc when the levels cannot be allocated.
    CPhotographicPyramid(const double* luminance, int width, int height);

    int Levels() const { return int(m_levels.size()); }
    // Doubles held by all levels together.
    std::size_t StoredValues() const;
    // The luminance at full-resolution (x, y) averaged over scale s: s = 0 the pixel itself,
    // s >= 1 a bilinear sample of level s - 1 (s at most Levels()).
    double Sample(int x, int y, int scale) const;

    // One axis of a bilinear sample at a scale >= 1: the two cells and the blend between them.
    struct Tap {
        int first = 0;
        int second = 0;
        double fraction = 0.0;
    };
    // The tap of a full-resolution coordinate (column or row) at a scale.
    Tap AxisTap(int coordinate, int scale) const;
    // The same value as Sample for the taps of (x, y) at that scale, without recomputing them.
    double Sample(int scale, const Tap& column, const Tap& row) const
    {
        const Level& level = m_levels[std::size_t(scale) - 1];
        const double* top = level.values.get() + std::size_t(row.first) * std::size_t(level.width);
        const double* bottom = level.values.get() + std::size_t(row.second) * std::size_t(level.width);
        const double fx = column.fraction;
        const double fy = row.fraction;
        return ((1.0 - fx) * top[column.first] + fx * top[column.second]) * (1.0 - fy) +
               fy * ((1.0 - fx) * bottom[column.first] + fx * bottom[column.second]);
    }

private:
    // The stored top-left part of a level; the rest of its square is 0.
    struct Level {
        int width = 0;
        int height = 0;
        std::unique_ptr<double[]> values;
    };

    // Stored columns (or rows) of a level: the cells that can be non-zero and those a look-up
    // of a picture coordinate below `extent` reaches.
    int StoredExtent(int level, int previousStored, int extent) const;
    double SourceValue(int column, int row, int level) const;
    void BuildLevel(int level);

    const double* m_luminance;
    int m_width;
    int m_height;
    int m_side0 = 0;
    std::vector<Level> m_levels;
};
