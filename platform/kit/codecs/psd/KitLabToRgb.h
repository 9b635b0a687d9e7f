#pragma once
// CIE Lab as PSD files store it (D50; 8-bit L on 0..255, a and b offset by 128) to sRGB
// bytes, through XYZ with Bradford adaptation. Tables stand in for the per-pixel powers, and
// every byte is the one the formula rounds to: the sRGB encoding is read off the linear values
// at which each byte begins, found once from the formula itself.

#include <cstddef>
#include <cstdint>

class KitLabToRgb {
public:
    // The converter every reader shares; its tables are built on first use.
    static const KitLabToRgb& Shared();

    // `pixels` L, a, b triples to R, G, B triples; rgb may be lab itself.
    void Convert(const std::uint8_t* lab, std::uint8_t* rgb, std::size_t pixels) const;

    // Linear light, clamped to 0..1, as an sRGB byte; |linear| < 1000 (the conversion
    // gives under 10).
    std::uint8_t Encode(double linear) const;

private:
    KitLabToRgb();

    static constexpr int kGridSteps = 4096;

    double m_fy[256];     // f(Y) of each L
    double m_y[256];      // relative luminance of each L
    double m_aStep[256];  // what a adds to f(Y) for f(X)
    double m_bStep[256];  // what b takes from f(Y) for f(Z)
    double m_byteStart[257];                 // least linear value of each byte; +inf past 255
    std::uint8_t m_gridByte[kGridSteps + 1];  // byte of linear value i / kGridSteps
};
