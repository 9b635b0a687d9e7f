#pragma once
// A table of a curve of the decoded RGBE channel value, indexed by the (mantissa, exponent)
// byte pair: conversions whose per-channel result depends only on those two bytes read it
// here instead of evaluating exp and pow per pixel.

#include <cstddef>
#include <cstdint>
#include <vector>

template <typename T>
class CRgbeChannelTable {
public:
    // entry = curve(mantissa * decode[exponent]) in single precision; exponent 0 decodes to 0.
    template <typename Curve>
    void Build(const double* decodeTable, Curve curve)
    {
        m_values.resize(256 * 256);
#pragma omp parallel for schedule(dynamic, 16)
        for (int e = 0; e < 256; ++e) {
            const float scale = e ? float(decodeTable[e]) : 0.0f;
            T* row = m_values.data() + std::size_t(e) * 256;
            for (int m = 0; m < 256; ++m)
                row[m] = curve(float(m) * scale);
        }
    }

    T operator()(std::uint8_t mantissa, std::uint8_t exponent) const
    {
        return m_values[std::size_t(exponent) << 8 | mantissa];
    }

private:
    std::vector<T> m_values;
};
