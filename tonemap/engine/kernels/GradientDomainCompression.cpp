/*
 * Compresses high dynamic range luminance in the gradient domain. It takes the log of the
 * luminance, scaled so that its maximum is 100. It then builds a pyramid of that log one level at
 * a time, keeping each level's gradient magnitude and mean. From these it builds a per-pixel
 * attenuation map and forms the divergence of the attenuated forward differences.
 * SolvePoissonMultigrid turns that divergence into a log image, which is exponentiated and
 * stretched between two percentiles. The progress callback receives fixed percentages in rising
 * order along this path.
 */
#include "tonemap/engine/kernels/GradientDomainCompression.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/base/ProgressPulse.h"
#include "tonemap/engine/kernels/GradientAttenuation.h"
#include "tonemap/engine/kernels/LargeAllocation.h"
#include "tonemap/engine/kernels/PoissonSolver.h"

namespace {

// Keeps ln finite for black pixels (ln 0.0001 ≈ -9.21). The same offset is subtracted after exp,
// and it is also the floor that Normalise gives clipped values.
constexpr float kLogOffset = 0.0001f;
constexpr int kSmallestPyramidSide = 32;

// Checkpoints reported through the progress callback.
enum Progress : int {
    kLogLuminance = 10,
    kGradients = 20,
    kPyramidDone = 30,
    kAttenuation = 40,
    kDivergence = 50,
    kSolverStarted = 60,
    kSolved = 90,
};

// An empty callback is skipped, so callers may pass none.
void Report(const std::function<void(int)>& progress, int percent)
{
    if (progress)
        progress(percent);
}

// Starts at 0, so a plane with no positive value reports 0. A NaN never replaces the running
// maximum, because std::max keeps its first argument when the comparison is false.
float LargestValue(const FloatPlane& plane)
{
    float largest = 0.0f;
    for (std::size_t i = 0; i < plane.Count(); ++i)
        largest = std::max(largest, plane.data[i]);
    return largest;
}

// H = ln(100 L / Lmax + 0.0001); a picture without light is flat at ln 0.0001.
void LogLuminance(const FloatPlane& luminance, FloatPlane& logLuminance)
{
    const float largest = LargestValue(luminance);
    // A zero or infinite maximum gives scale 0, so every pixel becomes ln 0.0001. Otherwise the
    // brightest pixel maps to ln 100.0001 ≈ 4.605.
    const float scale = largest > 0.0f && std::isfinite(largest) ? 100.0f / largest : 0.0f;
    AllocateLargePlane(logLuminance, luminance.width, luminance.height);
    ParallelForWithPulse(0, luminance.height, std::size_t(luminance.width), [&](int y) {
        const float* in = luminance.Row(y);
        float* out = logLuminance.Row(y);
        for (int x = 0; x < luminance.width; ++x)
            out[x] = std::log((in[x] > 0.0f ? in[x] : 0.0f) * scale + kLogOffset);  // NaN counts as black
    });
}

// Counts halvings while the shorter side is at least 32. A 1000 x 600 picture gives 600, 300, 150,
// 75, 37, so 5 levels. A side of 31 gives 0 levels, and the attenuation map is then all 1.
int PyramidLevelCount(int width, int height)
{
    int side = std::min(width, height);
    int levels = 0;
    if (side >= kSmallestPyramidSide)
        for (; side > kSmallestPyramidSide - 1; side /= 2)
            ++levels;
    return levels;
}

// Divergence of the attenuated forward differences Gx = a (h[x + 1] - h[x]) and
// Gy = a (h[y + 1] - h[y]), both 0 beyond the last column and row:
// D = Gx + Gy - Gx[x - 1] - Gy[y - 1].
void DivergenceOfAttenuatedGradients(const FloatPlane& h, const FloatPlane& attenuation, FloatPlane& divergence)
{
    const int width = h.width;
    const int height = h.height;
    AllocateLargePlane(divergence, width, height);
    ParallelForWithPulse(0, height, std::size_t(width), [&](int y) {
        const float* hRow = h.Row(y);
        const float* hBelow = y + 1 < height ? h.Row(y + 1) : nullptr;
        const float* hAbove = y > 0 ? h.Row(y - 1) : nullptr;
        const float* aRow = attenuation.Row(y);
        const float* aAbove = y > 0 ? attenuation.Row(y - 1) : nullptr;
        float* out = divergence.Row(y);
        for (int x = 0; x < width; ++x) {
            // Both differences of a pixel use that pixel's own attenuation factor. They are 0 in
            // the last column and row.
            const float gx = x + 1 < width ? aRow[x] * (hRow[x + 1] - hRow[x]) : 0.0f;
            const float gy = hBelow ? aRow[x] * (hBelow[x] - hRow[x]) : 0.0f;
            float d = gx + gy;
            // Subtracts the left neighbour's horizontal difference, weighted by that neighbour's
            // factor.
            if (x > 0)
                d -= aRow[x - 1] * (hRow[x] - hRow[x - 1]);
            if (hAbove)
                d -= aAbove[x] * (hRow[x] - hAbove[x]);
            out[x] = d;
        }
    });
}

void Normalise(FloatPlane& plane)
{
    float low = 0.0f;
    float high = 0.0f;
    // Values at 0.1 % and 99.5 % of the non-zero values. When none exist, or the two coincide, the
    // plane is left as it is.
    if (!FindPercentiles(plane, 0.001f, low, 0.995f, high) || !(high > low))
        return;
    const float range = high - low;
    ParallelForWithPulse(0, plane.height, std::size_t(plane.width), [&](int y) {
        float* row = plane.Row(y);
        for (int x = 0; x < plane.width; ++x) {
            const float v = (row[x] - low) / range;
            // Maps low to 0 and high to 1, with nothing above 1 clipped. With low 0.2 and high
            // 1.0, 0.6 becomes 0.5 and 0.1 becomes 0.0001.
            row[x] = v > 0.0f ? v : kLogOffset;
        }
    });
}

}  // namespace

void AttenuatedDivergence(const FloatPlane& luminance, FloatPlane& divergence, float alphaFactor, float beta,
                          const std::function<void(int)>& progress)
{
    const int width = luminance.width;
    const int height = luminance.height;
    FloatPlane h;
    LogLuminance(luminance, h);
    Report(progress, kLogLuminance);

    // The pyramid of h level by level, as BuildPlanePyramid makes it, keeping only the level
    // in hand: each level is needed for its gradients and the next level only.
    const int levels = PyramidLevelCount(width, height);
    std::vector<FloatPlane> gradients(static_cast<std::size_t>(levels));
    std::vector<float> averages(static_cast<std::size_t>(levels));
    FloatPlane level, next;
    for (int k = 0; k < levels; ++k) {
        // Level 0 is read from h directly, with no copy.
        const FloatPlane& current = k == 0 ? h : level;
        averages[std::size_t(k)] = GradientMagnitude(current, gradients[std::size_t(k)], k);
        ProgressPulse();
        // The last level needs only its gradients, so no further halving is made.
        if (k + 1 < levels) {
            BlurAndHalvePlane(current, next);
            std::swap(level, next);
            ProgressPulse();
        }
    }
    // The pyramid planes are released before the attenuation map is allocated.
    level.Free();
    next.Free();
    Report(progress, kGradients);
    // Gradients and pyramid are finished at the same time, so both checkpoints are reported
    // together.
    Report(progress, kPyramidDone);

    FloatPlane attenuation;
    BuildAttenuationMap(attenuation, width, height, gradients, averages, alphaFactor, beta);
    // The gradient planes are not needed once the map exists.
    gradients.clear();
    Report(progress, kAttenuation);

    // h is kept from the start because the differences are taken on it.
    DivergenceOfAttenuatedGradients(h, attenuation, divergence);
    Report(progress, kDivergence);
}

// Undoes LogLuminance's log and offset on the solved plane; Normalise then sets the final range.
void LuminanceFromLogSolution(FloatPlane& u)
{
    ParallelForWithPulse(0, u.height, std::size_t(u.width), [&](int y) {
        float* row = u.Row(y);
        for (int x = 0; x < u.width; ++x)
            row[x] = std::exp(row[x]) - kLogOffset;
    });
    Normalise(u);
}

void CompressGradientDomain(const FloatPlane& luminance, FloatPlane& out, float alphaFactor, float beta,
                            const std::function<void(int)>& progress)
{
    FloatPlane divergence;
    AttenuatedDivergence(luminance, divergence, alphaFactor, beta, progress);
    Report(progress, kSolverStarted);
    SolvePoissonMultigrid(divergence, out);
    // Divergence is released before exponentiation, so it and the solution are not both held
    // afterwards.
    divergence.Free();
    Report(progress, kSolved);
    LuminanceFromLogSolution(out);
    ProgressPulse();
}
