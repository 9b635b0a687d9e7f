/*
 * Keeps m_held, the points held with one extra for each figure, in step with m_figures. Hold
 * checks and charges before any change, so a refused call leaves both untouched, and Clear resets
 * both.
 */
#include "platform/kit/codecs/emf/KitEmfPath.h"

#include <utility>

bool KitEmfPath::Hold(std::size_t points)
{
    // Written as a subtraction so a large count cannot overflow; m_held never exceeds
    // kKitEmfMaxPoints.
    if (points > kKitEmfMaxPoints - m_held)
        return false;
    m_held += points;
    return true;
}

bool KitEmfPath::AddFigure(KitPolygonF points, bool closed)
{
    if (!Hold(points.size() + 1))
        return false;
    m_figures.push_back({std::move(points), closed});
    return true;
}

bool KitEmfPath::Extend(KitPolygonF::const_iterator first, KitPolygonF::const_iterator last)
{
    if (!Hold(std::size_t(last - first)))
        return false;
    KitPolygonF& points = m_figures.back().points;
    points.insert(points.end(), first, last);
    return true;
}

void KitEmfPath::CloseFigure()
{
    if (!m_figures.empty())
        m_figures.back().closed = true;
}

void KitEmfPath::Clear()
{
    m_figures.clear();
    m_held = 0;
}
