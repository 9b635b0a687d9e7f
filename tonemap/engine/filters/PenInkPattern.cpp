#include "tonemap/engine/filters/PenInkPattern.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <random>

namespace {

constexpr int kSize = 256;
// Strokes are the lines 2y - x = const, running right and slightly up the page at a slope of
// 1/2; the transpose runs at 2, so the two cross at about 37 degrees. u = 2y - x across the
// strokes, v = 2x + y along them; both grow by sqrt(5) per pixel.
constexpr int kStrokePeriod = 16;                  // in u: 16 / sqrt(5), about 7 pixels apart
constexpr int kStrokes = kSize / kStrokePeriod;    // distinct strokes before the tile repeats
constexpr int kKnotSpacing = 32;                   // in v: knots of the along-stroke noise
constexpr int kKnots = kSize / kKnotSpacing;
const double kRootFive = std::sqrt(5.0);

// A smooth periodic noise on 0..1 through random knots (cubic ease between them).
struct StrokeNoise {
    std::array<double, kKnots> knots{};

    double At(int v) const
    {
        const int wrapped = ((v % kSize) + kSize) % kSize;
        const int i = wrapped / kKnotSpacing;
        const double f = double(wrapped % kKnotSpacing) / kKnotSpacing;
        const double ease = f * f * (3.0 - 2.0 * f);
        return knots[std::size_t(i)] + (knots[std::size_t((i + 1) % kKnots)] - knots[std::size_t(i)]) * ease;
    }
};

// What makes one stroke differ from the next: width, ink, a wobble and the pen's pressure.
struct Stroke {
    double halfWidth = 0.0;  // pixels
    double ink = 0.0;        // 0..1 of the darkest ink
    StrokeNoise wobble;      // offset across the stroke
    StrokeNoise pressure;    // ink along the stroke, with the odd lift of the pen
};

class PatternRandom {
public:
    // 0..1 from the top 24 bits: the engine's output is fixed by the standard, unlike the
    // library's distributions.
    double Next() { return double(m_engine() >> 8) / double(1u << 24); }
    double Between(double low, double high) { return low + (high - low) * Next(); }

private:
    std::mt19937 m_engine{20240611u};
};

std::array<Stroke, kStrokes> MakeStrokes()
{
    PatternRandom random;
    std::array<Stroke, kStrokes> strokes;
    for (Stroke& s : strokes) {
        s.halfWidth = random.Between(0.55, 1.05);
        s.ink = random.Between(0.7, 1.0);
        for (double& k : s.wobble.knots)
            k = random.Next();
        for (double& k : s.pressure.knots)
            k = random.Next();
    }
    return strokes;
}

double SmoothStep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Ink of one stroke at a pixel, 0..1; du is u from the start of the stroke's period (an exact
// integer, so every tile computes the same values).
double StrokeInk(const Stroke& s, int du, int v)
{
    const double offset = du - kStrokePeriod / 2.0 - (s.wobble.At(v) - 0.5) * 2.5;
    const double distance = std::fabs(offset) / kRootFive;  // pixels across the stroke
    const double cover = 1.0 - SmoothStep(s.halfWidth, s.halfWidth + 0.8, distance);
    const double pressure = s.pressure.At(v);
    const double lift = SmoothStep(0.08, 0.22, pressure);  // the pen leaves the paper now and then
    return cover * s.ink * (0.7 + 0.3 * pressure) * lift;
}

}  // namespace

PenInkPattern MakePenInkPattern()
{
    const std::array<Stroke, kStrokes> strokes = MakeStrokes();
    PenInkPattern pattern;
    pattern.width = kSize;
    pattern.height = kSize;
    pattern.rgb.resize(std::size_t(kSize) * kSize * 3);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int u = 2 * y - x;
            const int v = 2 * x + y;
            const int nearest = u >= 0 ? u / kStrokePeriod : -((-u + kStrokePeriod - 1) / kStrokePeriod);
            double ink = 0.0;
            for (int index = nearest - 1; index <= nearest + 1; ++index) {
                const int id = ((index % kStrokes) + kStrokes) % kStrokes;
                ink = std::max(ink, StrokeInk(strokes[std::size_t(id)], u - index * kStrokePeriod, v));
            }
            const std::uint8_t value = std::uint8_t(255.0 - 215.0 * ink + 0.5);
            std::uint8_t* p = pattern.rgb.data() + (std::size_t(y) * kSize + x) * 3;
            p[0] = p[1] = p[2] = value;
        }
    return pattern;
}
