/*
 * Turns a picker position on the 0..255 square into grey-mix channel weights, based on its
 * distance to three fixed corners, and searches the square for the position that reproduces given
 * weights. RawWeightsFromPoint is the shared core. WeightsFromPoint clamps the point and
 * normalises the result. PointFromWeights and the marker colour use the unnormalised weights, so a
 * point found by the search matches raw weights, not normalised ones.
 */
#include "tonemap/engine/filters/BwMixerWeights.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr MixerPoint kRedCorner{0, 255};
constexpr MixerPoint kGreenCorner{127, 0};
constexpr MixerPoint kBlueCorner{255, 255};

float CornerWeight(int x, int y, MixerPoint corner)
{
    // Falls linearly from 1 at the corner to 0 at distance 255 and stays 0 beyond. From (0, 0) to
    // the green corner the distance is 127, giving 1 - 127/255 ≈ 0.502.
    return std::max(0.0f, 1.0f - float(CornerDistance(x, y, corner.x, corner.y)) / 255.0f);
}

// Truncates, so 0.502 * 255 ≈ 128.0 gives 128.
int ChannelByte(float weight) { return std::min(255, int(weight * 255.0f)); }
}  // namespace

int CornerDistance(int x1, int y1, int x2, int y2)
{
    const double dx = x1 - x2;
    const double dy = y1 - y2;
    // The distance is truncated, so (1, 1) from the origin is 1, not 1.41.
    return int(std::sqrt(dx * dx + dy * dy));
}

BwWeights RawWeightsFromPoint(int x, int y)
{
    return {CornerWeight(x, y, kRedCorner), CornerWeight(x, y, kGreenCorner), CornerWeight(x, y, kBlueCorner)};
}

BwWeights WeightsFromPoint(int x, int y)
{
    BwWeights w = RawWeightsFromPoint(std::clamp(x, 0, 255), std::clamp(y, 0, 255));
    const float sum = w.r + w.g + w.b;
    // Only sums above 1 are scaled down, so weights whose sum is below 1 are returned as they are.
    if (sum > 1.0f) {
        w.r /= sum;
        w.g /= sum;
        w.b /= sum;
    }
    return w;
}

MixerPoint PointFromWeights(const BwWeights& target)
{
    MixerPoint best{0, 0};
    // Starts above any difference between raw weights in 0..1 and a target in 0..1, so the first
    // point scanned always qualifies.
    float bestR = 300.0f, bestG = 300.0f, bestB = 300.0f;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const BwWeights w = RawWeightsFromPoint(x, y);
            const float dr = std::fabs(w.r - target.r);
            const float dg = std::fabs(w.g - target.g);
            const float db = std::fabs(w.b - target.b);
            // A point must be no worse in all three channels at once. A point that is better in
            // one channel but worse in another never replaces the best, so the result depends on
            // scan order and not on any total of the differences.
            if (dr <= bestR && dg <= bestG && db <= bestB) {
                bestR = dr;
                bestG = dg;
                bestB = db;
                best = {x, y};
            }
        }
    }
    return best;
}

std::uint32_t BwMixerMarkerColor(int x, int y)
{
    const BwWeights w = RawWeightsFromPoint(x, y);
    // Red is in the low byte, green in the next and blue in the third.
    return std::uint32_t(ChannelByte(w.r)) | std::uint32_t(ChannelByte(w.g)) << 8 |
           std::uint32_t(ChannelByte(w.b)) << 16;
}
