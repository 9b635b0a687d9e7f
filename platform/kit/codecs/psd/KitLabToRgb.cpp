#include "platform/kit/codecs/psd/KitLabToRgb.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace {

// a when `pick`, else b, by masking bits: the compiler makes a branch of a choice between
// doubles, which noisy pictures mispredict time and again.
double Choose(bool pick, double a, double b)
{
    const std::uint64_t mask = 0 - std::uint64_t(pick);
    return std::bit_cast<double>((std::bit_cast<std::uint64_t>(a) & mask) | (std::bit_cast<std::uint64_t>(b) & ~mask));
}

double LabToLinear(double t)
{
    constexpr double delta = 6.0 / 29.0;
    return Choose(t > delta, t * t * t, 3.0 * delta * delta * (t - 4.0 / 29.0));
}

// The sRGB encoding as defined: what the tables must reproduce exactly.
unsigned EncodeByFormula(double value)
{
    value = std::clamp(value, 0.0, 1.0);
    const double encoded = value <= 0.0031308 ? 12.92 * value : 1.055 * std::pow(value, 1.0 / 2.4) - 0.055;
    return unsigned(std::lround(encoded * 255.0));
}

// Least value of 0..1 the formula encodes to `byte` or more, by bisection over the ordered bit
// patterns of the non-negative doubles.
double LeastValueEncodingTo(unsigned byte)
{
    std::uint64_t below = std::bit_cast<std::uint64_t>(0.0), at = std::bit_cast<std::uint64_t>(1.0);
    while (at - below > 1) {
        const std::uint64_t middle = below + (at - below) / 2;
        (EncodeByFormula(std::bit_cast<double>(middle)) >= byte ? at : below) = middle;
    }
    return std::bit_cast<double>(at);
}

}  // namespace

const KitLabToRgb& KitLabToRgb::Shared()
{
    static const KitLabToRgb converter;
    return converter;
}

KitLabToRgb::KitLabToRgb()
{
    for (int v = 0; v < 256; ++v) {
        m_fy[v] = (v * 100.0 / 255.0 + 16.0) / 116.0;
        m_y[v] = LabToLinear(m_fy[v]);
        m_aStep[v] = (v - 128.0) / 500.0;
        m_bStep[v] = (v - 128.0) / 200.0;
    }
    m_byteStart[0] = 0.0;
    for (unsigned byte = 1; byte < 256; ++byte)
        m_byteStart[byte] = LeastValueEncodingTo(byte);
    m_byteStart[256] = std::numeric_limits<double>::infinity();
    unsigned byte = 0;
    for (int i = 0; i <= kGridSteps; ++i) {
        const double value = double(i) / kGridSteps;
        while (value >= m_byteStart[byte + 1])
            ++byte;
        m_gridByte[i] = std::uint8_t(byte);
    }
}

std::uint8_t KitLabToRgb::Encode(double linear) const
{
    // Values below 0 land in the first cell and stay below byte 1's start; values above 1 in
    // the last, byte 255. No grid cell holds the starts of two bytes (the encoding rises at
    // most some 3300 bytes a unit, under one a cell), so the byte is the cell's or the next.
    // Everything here compiles without branches, which noisy pictures would mispredict.
    const int cell = std::clamp(int(linear * kGridSteps), 0, kGridSteps);
    const unsigned byte = m_gridByte[cell];
    return std::uint8_t(byte + unsigned(linear >= m_byteStart[byte + 1]));
}

void KitLabToRgb::Convert(const std::uint8_t* lab, std::uint8_t* rgb, std::size_t pixels) const
{
    // Runs of one colour, common in run-length coded files, are converted once.
    std::uint32_t lastSample = 0xFFFFFFFF;
    std::uint8_t lastRgb[3] = {};
    for (std::size_t i = 0; i < pixels; ++i, lab += 3, rgb += 3) {
        const unsigned l = lab[0], a = lab[1], b = lab[2];
        const std::uint32_t sample = l | (a << 8) | (b << 16);
        if (sample != lastSample) {
            lastSample = sample;
            const double fy = m_fy[l];
            const double x = 0.9642 * LabToLinear(fy + m_aStep[a]), y = m_y[l];
            const double z = 0.8249 * LabToLinear(fy - m_bStep[b]);
            lastRgb[0] = Encode(3.1338561 * x - 1.6168667 * y - 0.4906146 * z);
            lastRgb[1] = Encode(-0.9787684 * x + 1.9161415 * y + 0.0334540 * z);
            lastRgb[2] = Encode(0.0719453 * x - 0.2289914 * y + 1.4052427 * z);
        }
        rgb[0] = lastRgb[0];
        rgb[1] = lastRgb[1];
        rgb[2] = lastRgb[2];
    }
}
