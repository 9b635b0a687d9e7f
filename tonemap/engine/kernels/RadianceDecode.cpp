/*
 * Decodes RGBE pixels to floats through a 256-entry scale table built once per image. Each pixel
 * then costs one lookup by its fourth byte and three multiplies, shared by row and packed
 * decoding.
 */
#include "tonemap/engine/kernels/RadianceDecode.h"

CRadianceDecoder::CRadianceDecoder(const CHdrImage& image, float factor) : m_image(image)
{
    // Exponent 0 means black, so its scale stays 0 whatever the mantissas hold.
    m_scale[0] = 0.0f;
    for (int e = 1; e < 256; ++e)
        m_scale[e] = float(image.DecodeScale(e) * double(factor));
}

void CRadianceDecoder::DecodeRow(int y, float* r, float* g, float* b) const
{
    const int width = m_image.GetWidth();
    const std::uint8_t* p = m_image.GetData() + std::size_t(y) * std::size_t(width) * 4;
    for (int x = 0; x < width; ++x, p += 4) {
        const float s = m_scale[p[3]];
        r[x] = float(p[0]) * s;
        g[x] = float(p[1]) * s;
        b[x] = float(p[2]) * s;
    }
}

void CRadianceDecoder::DecodePacked(std::size_t first, int count, float* rgb) const
{
    // first counts pixels across the whole image at four bytes each, so a run may start mid-row.
    const std::uint8_t* p = m_image.GetData() + first * 4;
    for (int i = 0; i < count; ++i, p += 4, rgb += 3) {
        const float s = m_scale[p[3]];
        rgb[0] = float(p[0]) * s;
        rgb[1] = float(p[1]) * s;
        rgb[2] = float(p[2]) * s;
    }
}
