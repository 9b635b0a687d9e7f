#pragma once
// The weights of one resampling pass: for every output position the source samples first..last
// and their weights (normalised to sum 1), with room for `window` weights per position.

#include <cstddef>
#include <vector>

class CResampleFilter;

struct ContributionList {
    int window = 0;
    int count = 0;
    std::vector<double> weights;  // count x window
    std::vector<int> first;
    std::vector<int> last;

    const double* Weights(int position) const { return weights.data() + std::size_t(position) * std::size_t(window); }
};

// n entries of window zero weights each.
ContributionList AllocContributions(int n, int window);

// Weights for outputSize samples from inputSize, scale = outputSize / inputSize: output i is
// centred on source position i / scale; when shrinking the filter widens by 1 / scale.
ContributionList BuildContributions(const CResampleFilter& filter, int outputSize, int inputSize, double scale);
// The same with the triangle filter of support 1, as every resampler here uses.
ContributionList BuildTriangleContributions(int outputSize, int inputSize, double scale);
