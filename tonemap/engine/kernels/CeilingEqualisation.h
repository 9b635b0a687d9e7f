#pragma once
// Global histogram equalisation of a linear luminance with a ceiling on the bins, as
// Ultra-Contrast and its form for ordinary photographs use it.

#include <array>

struct FloatPlane;

class CCeilingEqualisation {
public:
    // Builds the map from the luminance plane: 127 bins between its extremes, clipped until
    // the trimmings are negligible, and their cumulative distribution on 0..1.
    explicit CCeilingEqualisation(const FloatPlane& luminance);

    // The equalised value of a luminance, on 0..1.
    float Map(float y) const
    {
        float t = (y - m_low) / m_range;
        if (!(t > 0.0f))
            t = 0.0f;
        else if (t > 1.0f)
            t = 1.0f;
        const float position = 127.0f * t;
        int i = int(position);
        if (i > 126)
            i = 126;
        const float f = position - float(i);
        return m_cumulative[i] + (m_cumulative[i + 1] - m_cumulative[i]) * f;
    }

    float Low() const { return m_low; }
    float High() const { return m_low + m_range; }

private:
    float m_low = 0.0f;
    float m_range = 1.0f;
    std::array<float, 128> m_cumulative{};
};
