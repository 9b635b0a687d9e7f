/*
 * Builds, for each output position of one resampling pass, the range of source samples it reads
 * and their weights. AllocContributions sizes the flat weight array and the first/last arrays.
 * BuildContributions fills them by evaluating a filter around each output position's source
 * centre. The triangle variant passes a CTriangleFilter built with 1.0 to BuildContributions.
 */
#include "image/ContributionList.h"

#include <algorithm>
#include <cmath>

#include "image/TriangleFilter.h"

ContributionList AllocContributions(int n, int window)
{
    ContributionList list;
    list.count = std::max(n, 0);
    list.window = std::max(window, 0);
    list.weights.assign(std::size_t(list.count) * std::size_t(list.window), 0.0);
    list.first.assign(std::size_t(list.count), 0);
    // Starting last at -1 leaves every unfilled entry with the empty range 0..-1.
    list.last.assign(std::size_t(list.count), -1);
    return list;
}

ContributionList BuildContributions(const CResampleFilter& filter, int outputSize, int inputSize, double scale)
{
    if (outputSize < 1 || inputSize < 1 || !(scale > 0.0))
        return AllocContributions(0, 0);
    const bool shrinking = scale < 1.0;
    const double width = shrinking ? 1.0 / scale : 1.0;
    const double filterScale = shrinking ? scale : 1.0;
    // For example, scale 0.25 gives width 4 and a window of 9, while any scale of 1 or more gives
    // width 1 and a window of 3.
    const int window = 2 * int(std::ceil(width)) + 1;
    ContributionList list = AllocContributions(outputSize, window);
    for (int i = 0; i < outputSize; ++i) {
        const double centre = i / scale;
        int first = std::max(0, int(std::floor(centre - width)));
        int last = std::min(inputSize - 1, int(std::ceil(centre + width)));
        // Floor and ceil can overshoot by one sample. With width 1 and centre 1.5, the range is
        // 0..3, four samples, so first is stepped to 1 to fit the window of 3.
        while (last - first + 1 > window) {
            if (first < inputSize)
                ++first;
            else
                --last;
        }
        double* weights = list.weights.data() + std::size_t(i) * std::size_t(window);
        double sum = 0.0;
        for (int j = first; j <= last; ++j) {
            // When shrinking, the distance is compressed by scale, so the filter spreads over 1 /
            // scale source samples.
            weights[j - first] = filter.Weight((centre - j) * filterScale) * filterScale;
            sum += weights[j - first];
        }
        // If every weight is zero, the weights are left unnormalised so there is no division by
        // zero.
        if (sum > 0.0)
            for (int j = first; j <= last; ++j)
                weights[j - first] /= sum;
        list.first[std::size_t(i)] = first;
        list.last[std::size_t(i)] = last;
    }
    return list;
}

ContributionList BuildTriangleContributions(int outputSize, int inputSize, double scale)
{
    return BuildContributions(CTriangleFilter(1.0), outputSize, inputSize, scale);
}
