/*
 * Holds one picture's pins, edits them by index or by nearness to a point, and interpolates a
 * shift at any pixel from all pins weighted by inverse squared distance.
 */
#include "image/PinList.h"

#include <cstdint>

void CPinList::Add(int x, int y, int dx, int dy)
{
    m_pins.push_back({x, y, dx, dy});
}

void CPinList::RemoveAll()
{
    m_pins.clear();
}

bool CPinList::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount())
        return false;
    m_pins.erase(m_pins.begin() + index);
    return true;
}

bool CPinList::RemoveNear(int x, int y, int rx, int ry)
{
    // FindNear's -1 on a miss makes RemoveAt return false, so nothing is removed.
    return RemoveAt(FindNear(x, y, rx, ry));
}

int CPinList::FindNear(int x, int y, int rx, int ry) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const Pin& pin = m_pins[std::size_t(i)];
        // The comparisons are strict: a pin exactly rx from x is not near, and with rx 0 nothing
        // matches.
        if (x - rx < pin.x && pin.x < x + rx && y - ry < pin.y && pin.y < y + ry)
            return i;
    }
    return -1;
}

void CPinList::GetPosition(int index, int* x, int* y) const
{
    const bool valid = index >= 0 && index < GetCount();
    *x = valid ? m_pins[std::size_t(index)].x : -1;
    *y = valid ? m_pins[std::size_t(index)].y : -1;
}

void CPinList::Set(int index, int x, int y, int dx, int dy)
{
    if (index >= 0 && index < GetCount())
        m_pins[std::size_t(index)] = {x, y, dx, dy};
}

void CPinList::SetImageSize(int width, int height)
{
    m_nImageWidth = width;
    m_nImageHeight = height;
}

void CPinList::GetDisplacement(int x, int y, float* dx, float* dy) const
{
    double weightSum = 0.0, sumX = 0.0, sumY = 0.0;
    for (const Pin& pin : m_pins) {
        // 64-bit: distances across a large picture overflow a 32-bit square.
        const std::int64_t ddx = std::int64_t(pin.x) - x;
        const std::int64_t ddy = std::int64_t(pin.y) - y;
        // An exact hit returns at once, giving the pin's own shift and avoiding a division by zero
        // below.
        if (ddx == 0 && ddy == 0) {
            *dx = float(pin.dx);
            *dy = float(pin.dy);
            return;
        }
        // For example, pins 1 px away with dx 4 and 2 px away with dx 0 weigh 1 and 0.25, so dx =
        // 4 / 1.25 = 3.2.
        const double weight = 1.0 / double(ddx * ddx + ddy * ddy);
        weightSum += weight;
        sumX += pin.dx * weight;
        sumY += pin.dy * weight;
    }
    *dx = weightSum > 0.0 ? float(sumX / weightSum) : 0.0f;
    *dy = weightSum > 0.0 ? float(sumY / weightSum) : 0.0f;
}
