#pragma once
// The Gaussian pyramid of the photographic operator: square levels of doubles, each half the
// side of the one before, built with a 5-tap binomial kernel at spacing 2 from the luminance
// (level 0) or the level before. A scale sample is a bilinear look-up in the level of that
// scale, so every neighbourhood size costs the same.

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

private:
    double SourceValue(int column, int row, int level) const;
    void BuildLevel(int level);

    const double* m_luminance;
    int m_width;
    int m_height;
    int m_side0 = 0;
    std::vector<std::vector<double>> m_levels;
};
