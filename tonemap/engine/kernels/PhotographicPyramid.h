#pragma once
// The Gaussian pyramid of the photographic operator: square levels of doubles, each half the
// side of the one before, built with a 5-tap binomial kernel at spacing 2 from the luminance
// (level 0) or the level before. A scale sample is a bilinear look-up in the level of that
// scale, so every neighbourhood size costs the same.

#include <memory>
#include <vector>

class CPhotographicPyramid {
public:
    // luminance: width x height doubles, row-major; it must outlive the pyramid. Pictures of
    // one pixel get no level at all (scale 0, the pixel itself, is always there).
    // Throws std::bad_alloc when the levels cannot be allocated.
    CPhotographicPyramid(const double* luminance, int width, int height);

    int Levels() const { return int(m_levels.size()); }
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
        const int side = m_side0 >> (scale - 1);
        const double* v = m_levels[std::size_t(scale) - 1].get();
        const double* top = v + std::size_t(row.first) * std::size_t(side);
        const double* bottom = v + std::size_t(row.second) * std::size_t(side);
        const double fx = column.fraction;
        const double fy = row.fraction;
        return ((1.0 - fx) * top[column.first] + fx * top[column.second]) * (1.0 - fy) +
               fy * ((1.0 - fx) * bottom[column.first] + fx * bottom[column.second]);
    }

private:
    double SourceValue(int column, int row, int level) const;
    void BuildLevel(int level);

    const double* m_luminance;
    int m_width;
    int m_height;
    int m_side0 = 0;
    std::vector<std::unique_ptr<double[]>> m_levels;
};
