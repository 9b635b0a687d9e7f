/*
 * Unpacks one row of an 8- or 16-bit packed R, G, B photograph into floats, as three planar arrays
 * or one packed array, picking the scale by which pixel pointer is set. Levels keep the 8-bit
 * range (16-bit values divided by 256). Colours are normalised to 0..1 (divided by 255 or 65535).
 */
#include "tonemap/engine/pseudo/PseudoSourceRows.h"

#include <cstddef>

namespace {

template <typename T>
const T* RowStart(const T* pixels, int row, int width)
{
    // Widened to size_t before multiplying so large pictures do not overflow int; each pixel takes
    // three values.
    return pixels + std::size_t(row) * std::size_t(width) * 3;
}

template <typename T>
void SplitRow(const T* in, int width, float divisor, float* r, float* g, float* b)
{
    for (int x = 0; x < width; ++x, in += 3) {
        r[x] = float(in[0]) / divisor;
        g[x] = float(in[1]) / divisor;
        b[x] = float(in[2]) / divisor;
    }
}

}  // namespace

void CPseudoSourceRows::LevelsRow(int row, float* r, float* g, float* b) const
{
    // Each constructor sets only one of the two pointers, so a non-null 8-bit pointer decides the
    // depth.
    if (m_p8)
        SplitRow(RowStart(m_p8, row, m_nWidth), m_nWidth, 1.0f, r, g, b);
    else
        SplitRow(RowStart(m_p16, row, m_nWidth), m_nWidth, 256.0f, r, g, b);
}

void CPseudoSourceRows::ColourRow(int row, float* r, float* g, float* b) const
{
    if (m_p8)
        SplitRow(RowStart(m_p8, row, m_nWidth), m_nWidth, 255.0f, r, g, b);
    else
        SplitRow(RowStart(m_p16, row, m_nWidth), m_nWidth, 65535.0f, r, g, b);
}

void CPseudoSourceRows::PackedColourRow(int row, float* rgb) const
{
    const std::size_t values = std::size_t(m_nWidth) * 3;
    if (m_p8) {
        const std::uint8_t* in = RowStart(m_p8, row, m_nWidth);
        for (std::size_t i = 0; i < values; ++i)
            rgb[i] = float(in[i]) / 255.0f;
    } else {
        const std::uint16_t* in = RowStart(m_p16, row, m_nWidth);
        for (std::size_t i = 0; i < values; ++i)
            rgb[i] = float(in[i]) / 65535.0f;
    }
}
