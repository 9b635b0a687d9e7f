#pragma once
// The row and column passes shared by the two-pass resamplers. A codec turns a pixel into three
// floats and back: the passes sum weight x value per channel in single precision, in source
// order, and store through the codec.
//
// Both passes split their output rows across threads; every output pixel is summed by one
// thread in the same order, so results do not depend on the thread count.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "image/ContributionList.h"
#include "platform/base/ProgressPulse.h"

template <typename Codec>
class CSeparablePasses {
public:
    using Sample = typename Codec::Sample;
    static constexpr int kElements = Codec::kElements;

    // Horizontal pass of one row; `decoded` is scratch space for the decoded source row.
    static void Row(const Sample* source, int sourceWidth, Sample* destination, int destinationWidth,
                    const ContributionList& contributions, const std::vector<float>& weights,
                    std::vector<float>& decoded)
    {
        decoded.resize(std::size_t(sourceWidth) * 3);
        for (int x = 0; x < sourceWidth; ++x)
            Codec::Decode(source + std::size_t(x) * kElements, decoded.data() + std::size_t(x) * 3);
        for (int i = 0; i < destinationWidth && i < contributions.count; ++i) {
            const float* w = weights.data() + std::size_t(i) * std::size_t(contributions.window);
            const int first = contributions.first[std::size_t(i)];
            const int last = std::min(contributions.last[std::size_t(i)], sourceWidth - 1);
            float sum[3] = {0.0f, 0.0f, 0.0f};
            for (int j = first; j <= last; ++j) {
                const float weight = w[j - first];
                const float* value = decoded.data() + std::size_t(j) * 3;
                // A zero weight adds nothing to a finite sum: skip it.
                if (weight != 0.0f) {
                    sum[0] += weight * value[0];
                    sum[1] += weight * value[1];
                    sum[2] += weight * value[2];
                }
            }
            Codec::Encode(sum, destination + std::size_t(i) * kElements);
        }
    }

    // Horizontal pass of every row.
    static void Rows(const Sample* source, int sourceWidth, int rows, Sample* destination, int destinationWidth)
    {
        if (!source || !destination || sourceWidth < 1 || destinationWidth < 1 || rows < 1)
            return;
        const ContributionList contributions =
            BuildTriangleContributions(destinationWidth, sourceWidth, double(destinationWidth) / sourceWidth);
        const std::vector<float> weights = FloatWeights(contributions);
        const bool parallel = IsLarge(destinationWidth, rows);
        ForEachPulseBand(0, rows, std::size_t(std::max(sourceWidth, destinationWidth)), [&](int firstRow, int endRow) {
#pragma omp parallel if (parallel)
            {
                std::vector<float> decoded;
#pragma omp for schedule(dynamic, 16)
                for (int y = firstRow; y < endRow; ++y)
                    Row(source + std::size_t(y) * sourceWidth * kElements, sourceWidth,
                        destination + std::size_t(y) * destinationWidth * kElements, destinationWidth, contributions,
                        weights, decoded);
            }
        });
    }

    // Vertical pass over every column, walking output rows so that memory is read row by row.
    static void Columns(const Sample* source, int width, int sourceHeight, Sample* destination, int destinationHeight)
    {
        if (!source || !destination || width < 1 || sourceHeight < 1 || destinationHeight < 1)
            return;
        const ContributionList contributions =
            BuildTriangleContributions(destinationHeight, sourceHeight, double(destinationHeight) / sourceHeight);
        const std::vector<float> weights = FloatWeights(contributions);
        const std::size_t rowElements = std::size_t(width) * kElements;
        const bool parallel = IsLarge(width, destinationHeight);
        const std::size_t rowWork = std::size_t(width) * std::size_t(contributions.window);
        ForEachPulseBand(0, destinationHeight, rowWork, [&](int firstRow, int endRow) {
#pragma omp parallel if (parallel)
            {
                std::vector<float> sums(std::size_t(width) * 3);
#pragma omp for schedule(dynamic, 16)
                for (int y = firstRow; y < endRow; ++y) {
                    std::fill(sums.begin(), sums.end(), 0.0f);
                    const float* w = weights.data() + std::size_t(y) * std::size_t(contributions.window);
                    const int first = contributions.first[std::size_t(y)];
                    const int last = contributions.last[std::size_t(y)];
                    for (int j = first; j <= last; ++j) {
                        const float weight = w[j - first];
                        if (weight == 0.0f)
                            continue;
                        const Sample* row = source + std::size_t(j) * rowElements;
                        float* sum = sums.data();
                        for (int x = 0; x < width; ++x, row += kElements, sum += 3) {
                            float value[3];
                            Codec::Decode(row, value);
                            sum[0] += weight * value[0];
                            sum[1] += weight * value[1];
                            sum[2] += weight * value[2];
                        }
                    }
                    Sample* out = destination + std::size_t(y) * rowElements;
                    for (int x = 0; x < width; ++x)
                        Codec::Encode(sums.data() + std::size_t(x) * 3, out + std::size_t(x) * kElements);
                }
            }
        });
    }

    static std::vector<float> FloatWeights(const ContributionList& contributions)
    {
        return std::vector<float>(contributions.weights.begin(), contributions.weights.end());
    }

private:
    // Below this many output pixels a pass runs on the calling thread.
    static bool IsLarge(int width, int height) { return std::size_t(width) * std::size_t(height) >= (1u << 16); }
};
