#pragma once
// Deterministic pictures for the kernel tests: smooth gradients with edges and a little noise,
// the way photographs look to a blur.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

// A small linear congruential generator, so that pictures are the same on every run.
class TestNoise {
public:
    explicit TestNoise(std::uint32_t seed) : m_state(seed) {}
    std::uint32_t Next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }
    // Uniform in [0, 1).
    double Unit() { return double(Next() & 0xFFFF) / 65536.0; }

private:
    std::uint32_t m_state;
};

// One value in 0..1 per pixel and channel: a diagonal gradient, a bright disc and a dark bar,
// with a little noise. Channels are shifted against each other so that colours vary.
inline std::vector<double> NaturalPicture(int width, int height, int channels, std::uint32_t seed = 1)
{
    TestNoise noise(seed);
    std::vector<double> values(std::size_t(width) * height * channels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                double v = 0.2 + 0.5 * (x + (c + 1) * y) / double(width + (c + 1) * height);
                const double dx = x - width * 0.6, dy = y - height * 0.4;
                if (dx * dx + dy * dy < width * height * 0.04)
                    v += 0.3 - 0.1 * c;
                if (x > width / 5 && x < width / 4 + 2)
                    v *= 0.3;
                v += 0.02 * (noise.Unit() - 0.5);
                values[(std::size_t(y) * width + x) * channels + c] = std::fmin(1.0, std::fmax(0.0, v));
            }
        }
    }
    return values;
}

template <typename T>
std::vector<T> ScaledPicture(const std::vector<double>& values, double scale)
{
    std::vector<T> pixels(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        pixels[i] = T(values[i] * scale);
    return pixels;
}
