#pragma once
// Rows of an ordinary photograph (8 or 16 bits a channel, packed R, G, B, top row first) as
// the pseudo-HDR operators read them: levels on 0..255 for the luminance and the light mask,
// colours on 0..1 for everything else. Not owned.

#include <cstdint>

class CPseudoSourceRows {
public:
    CPseudoSourceRows(const std::uint8_t* rgb, int width, int height) : m_p8(rgb), m_nWidth(width), m_nHeight(height)
    {
    }
    CPseudoSourceRows(const std::uint16_t* rgb, int width, int height)
        : m_p16(rgb), m_nWidth(width), m_nHeight(height)
    {
    }

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    bool HasPixels() const { return (m_p8 || m_p16) && m_nWidth > 0 && m_nHeight > 0; }

    // Levels of one row: bytes as they are, 16-bit values / 256 (0..255.996); planar.
    void LevelsRow(int row, float* r, float* g, float* b) const;
    // Colours of one row: bytes / 255, 16-bit values / 65535; planar.
    void ColourRow(int row, float* r, float* g, float* b) const;
    // The same packed R, G, B into rgb.
    void PackedColourRow(int row, float* rgb) const;

private:
    const std::uint8_t* m_p8 = nullptr;
    const std::uint16_t* m_p16 = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
