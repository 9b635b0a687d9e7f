#include "create/core/AlignBrightness.h"

#include <array>
#include <cstddef>

namespace {

using Histogram = std::array<long long, 256>;

// Running counts of v = (R + G + B) / 3: entry i counts the pixels with v <= i.
Histogram CumulativeBrightness(const std::uint8_t* crop, int pixelCount)
{
    Histogram counts{};
    for (int p = 0; p < pixelCount; ++p) {
        const std::uint8_t* px = crop + std::size_t(p) * 3;
        ++counts[(px[0] + px[1] + px[2]) / 3];
    }
    for (int i = 1; i < 256; ++i)
        counts[i] += counts[i - 1];
    return counts;
}

}  // namespace

void MatchCropBrightness(const std::uint8_t* reference, std::uint8_t* current, int pixelCount)
{
    if (pixelCount <= 0)
        return;
    const Histogram target = CumulativeBrightness(reference, pixelCount);
    const Histogram source = CumulativeBrightness(current, pixelCount);
    // Each level goes to the reference level holding the middle of its pixels: a clipped level
    // that holds half the crop lands in the middle of the reference's bright half, not at its top.
    std::uint8_t table[256];
    int level = 0;
    for (int i = 0; i < 256; ++i) {
        const long long middleTwice = (i > 0 ? source[i - 1] : 0) + source[i];
        while (level < 255 && 2 * target[level] < middleTwice)
            ++level;
        table[i] = std::uint8_t(level);
    }
    for (std::size_t b = 0; b < std::size_t(pixelCount) * 3; ++b)
        current[b] = table[current[b]];
}
