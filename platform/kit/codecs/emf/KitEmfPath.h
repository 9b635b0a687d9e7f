#pragma once
// The path an enhanced metafile builds between its begin-path and end-path records: figures
// of points in pixels, each open or closed. It never holds more than kKitEmfMaxPoints points
// (each figure counting as one more), so that no file can make it grow without bound.

#include <cstddef>
#include <vector>

#include "platform/kit/draw/KitRaster.h"

// Points the renderer holds at once, in the path or in one record's figures: four times what
// one fill takes, and far more than any real picture draws in one go.
inline constexpr std::size_t kKitEmfMaxPoints = std::size_t(1) << 22;

struct KitEmfFigure {
    KitPolygonF points;
    bool closed = false;
};

class KitEmfPath {
public:
    // Each false, and the path left as it was, when it would then hold too many points.
    bool AddFigure(KitPolygonF points, bool closed);
    // Carries on the last figure, which must be open (HasOpenFigure).
    bool Extend(KitPolygonF::const_iterator first, KitPolygonF::const_iterator last);

    bool HasOpenFigure() const { return !m_figures.empty() && !m_figures.back().closed; }
    void CloseFigure();
    void Clear();
    const std::vector<KitEmfFigure>& Figures() const { return m_figures; }

private:
    bool Hold(std::size_t points);

    std::vector<KitEmfFigure> m_figures;
    std::size_t m_held = 0;
};
