#pragma once
// RGBE pixels as the tone-mapping operators read them: a channel is its mantissa times the
// image's decode entry of the exponent times 179 (the luminous efficacy the histogram
// library also uses), all in single precision; exponent 0 is black.

#include <array>
#include <cstddef>

#include "image/HdrImage.h"

class CRadianceDecoder {
public:
    explicit CRadianceDecoder(const CHdrImage& image, float factor = 179.0f);

    // Row y of the image into three channel rows of its width.
    void DecodeRow(int y, float* r, float* g, float* b) const;
    // count pixels from the first (counted row by row over the whole image) as packed
    // R, G, B triples.
    void DecodePacked(std::size_t first, int count, float* rgb) const;

private:
    const CHdrImage& m_image;
    std::array<float, 256> m_scale;
};
