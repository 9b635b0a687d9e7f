/*
 * Reduces a 24-bit picture to an 8-bit indexed one with at most maxColors palette entries.
 * KitQuantizeTo8 checks its arguments, zeroes the whole palette, then tries to collect the
 * picture's exact colours. If they fit, the palette is those colours in order of first appearance
 * and KitMatchToPalette writes the indices. Otherwise MedianCut sorts the pixels into 32 x 32 x 32
 * bins that hold counts and channel sums, keeps splitting the most populous box of bins, turns
 * each box into its mean colour, and maps every pixel through a per-bin lookup of the nearest
 * entry. On both paths a palette entry holds the pixel bytes reversed: byte 2 first, byte 0 third,
 * then 0.
 */
#include "platform/kit/pixels/KitQuantize.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "platform/kit/KitError.h"
#include "platform/kit/KitParallel.h"
#include "platform/kit/pixels/KitPalette.h"

namespace {

// Each channel keeps only its top 5 bits, so 8 neighbouring source levels share one bin
// coordinate.
constexpr int kBinBits = 5;
constexpr int kBinsPerAxis = 1 << kBinBits;
constexpr int kBinCount = kBinsPerAxis * kBinsPerAxis * kBinsPerAxis;

int BinOf(const std::uint8_t* pixel)
{
    // Bin id puts pixel byte 0 in bits 10..14, byte 1 in bits 5..9 and byte 2 in bits 0..4; for
    // example (255, 8, 0) gives 31 << 10 | 1 << 5 = 31776. The box loops rebuild the same id from
    // coordinates.
    return ((pixel[0] >> 3) << (2 * kBinBits)) | ((pixel[1] >> 3) << kBinBits) | (pixel[2] >> 3);
}

// Histogram cell: how many pixels fell into it and their channel sums in pixel byte order, so the
// bin's exact mean can be taken later.
struct Bin {
    std::uint64_t count = 0;
    std::uint64_t sum[3] = {};
};

struct Box {
    int low[3];
    int high[3];  // inclusive bin coordinates
    // count must equal the pixels in the box's bins, because Split compares running slice totals
    // against half of it.
    std::uint64_t count = 0;
};

template <typename Visit>
void ForEachPixel(const std::uint8_t* rgb, int width, int height, std::size_t stride, Visit visit)
{
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = rgb + std::size_t(y) * stride;
        for (int x = 0; x < width; ++x, p += 3)
            visit(p);
    }
}

// The picture's own colours in order of appearance, or nothing when there are more than max.
bool CollectExactColours(const std::uint8_t* rgb, int width, int height, std::size_t stride, int maxColors,
                         std::vector<std::uint32_t>& colours)
{
    std::unordered_map<std::uint32_t, int> seen;
    bool fits = true;
    // The fits test also ends the row loop once the break has left the inner loop.
    for (int y = 0; y < height && fits; ++y) {
        const std::uint8_t* p = rgb + std::size_t(y) * stride;
        for (int x = 0; x < width; ++x, p += 3) {
            const std::uint32_t key = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
            if (seen.emplace(key, int(colours.size())).second) {
                // A new colour beyond maxColors rules out the exact path; colours then holds
                // maxColors entries, which the caller does not use.
                if (int(colours.size()) == maxColors) {
                    fits = false;
                    break;
                }
                colours.push_back(key);
            }
        }
    }
    return fits;
}

std::uint64_t CountIn(const std::vector<Bin>& bins, const Box& box)
{
    std::uint64_t count = 0;
    for (int r = box.low[0]; r <= box.high[0]; ++r)
        for (int g = box.low[1]; g <= box.high[1]; ++g)
            for (int b = box.low[2]; b <= box.high[2]; ++b)
                count += bins[std::size_t((r << (2 * kBinBits)) | (g << kBinBits) | b)].count;
    return count;
}

// Shrinks the box to the bins that hold pixels.
void Tighten(const std::vector<Bin>& bins, Box& box)
{
    int low[3] = {kBinsPerAxis, kBinsPerAxis, kBinsPerAxis}, high[3] = {-1, -1, -1};
    for (int r = box.low[0]; r <= box.high[0]; ++r)
        for (int g = box.low[1]; g <= box.high[1]; ++g)
            for (int b = box.low[2]; b <= box.high[2]; ++b)
                if (bins[std::size_t((r << (2 * kBinBits)) | (g << kBinBits) | b)].count) {
                    const int at[3] = {r, g, b};
                    for (int c = 0; c < 3; ++c) {
                        low[c] = std::min(low[c], at[c]);
                        high[c] = std::max(high[c], at[c]);
                    }
                }
    // high[0] stays -1 only when no bin is occupied, and the box is then left as it was.
    if (high[0] >= 0)
        for (int c = 0; c < 3; ++c) {
            box.low[c] = low[c];
            box.high[c] = high[c];
        }
}

// Splits the box at the median of its longest side; false when it is a single bin.
bool Split(const std::vector<Bin>& bins, Box& box, Box& second)
{
    // Picks the longest side in bins; on a tie the earlier channel wins because the comparison is
    // strict.
    int axis = 0;
    for (int c = 1; c < 3; ++c)
        if (box.high[c] - box.low[c] > box.high[axis] - box.low[axis])
            axis = c;
    if (box.high[axis] == box.low[axis])
        return false;
    std::uint64_t below = 0;
    int cut = box.low[axis];
    // Adds whole slices along the axis until at least half of the box's pixels lie at or below
    // cut.
    for (; cut < box.high[axis]; ++cut) {
        Box slice = box;
        slice.low[axis] = slice.high[axis] = cut;
        below += CountIn(bins, slice);
        if (2 * below >= box.count)
            break;
    }
    // Example: slices 0..3 holding 1, 1, 1 and 97 of 100 pixels never reach half before the last
    // slice, so cut becomes 2 and the halves hold 3 and 97 pixels.
    if (cut == box.high[axis])
        cut = box.high[axis] - 1;  // nearly all pixels in the last slice: split it off
    second = box;
    box.high[axis] = cut;
    second.low[axis] = cut + 1;
    // Each half is recounted and then tightened, so later length comparisons see only occupied
    // bins.
    box.count = CountIn(bins, box);
    second.count = CountIn(bins, second);
    Tighten(bins, box);
    Tighten(bins, second);
    return true;
}

KitRgbQuad MeanColour(const std::vector<Bin>& bins, const Box& box)
{
    std::uint64_t sum[3] = {}, count = 0;
    for (int r = box.low[0]; r <= box.high[0]; ++r)
        for (int g = box.low[1]; g <= box.high[1]; ++g)
            for (int b = box.low[2]; b <= box.high[2]; ++b) {
                const Bin& bin = bins[std::size_t((r << (2 * kBinBits)) | (g << kBinBits) | b)];
                count += bin.count;
                for (int c = 0; c < 3; ++c)
                    sum[c] += bin.sum[c];
            }
    if (count == 0)
        return KitRgbQuad{};
    // Rounds half up: a sum of 5 over 2 pixels gives 3.
    auto mean = [&](int c) { return std::uint8_t((sum[c] + count / 2) / count); };
    return KitRgbQuad{mean(2), mean(1), mean(0), 0};
}

int MedianCut(const std::uint8_t* rgb, int width, int height, std::size_t stride, int maxColors, KitRgbQuad* palette,
              std::uint8_t* indices, std::size_t indexStride)
{
    std::vector<Bin> bins(kBinCount);
    ForEachPixel(rgb, width, height, stride, [&bins](const std::uint8_t* p) {
        Bin& bin = bins[std::size_t(BinOf(p))];
        ++bin.count;
        for (int c = 0; c < 3; ++c)
            bin.sum[c] += p[c];
    });
    // Starts from one box over the whole cube that holds every pixel, shrunk to the occupied bins.
    std::vector<Box> boxes(1, Box{{0, 0, 0}, {kBinsPerAxis - 1, kBinsPerAxis - 1, kBinsPerAxis - 1}, 0});
    boxes[0].count = std::uint64_t(width) * std::uint64_t(height);
    Tighten(bins, boxes[0]);
    // Split shrinks the chosen box in place to its lower half and appends the upper half, so each
    // pass adds one box. The loop stops at maxColors or when every box is a single bin. Among
    // equal counts the earliest box is chosen.
    while (int(boxes.size()) < maxColors) {
        // The most populous box that can still be split.
        int pick = -1;
        for (int i = 0; i < int(boxes.size()); ++i) {
            const Box& box = boxes[std::size_t(i)];
            const bool splittable = box.low[0] != box.high[0] || box.low[1] != box.high[1] || box.low[2] != box.high[2];
            if (splittable && (pick < 0 || box.count > boxes[std::size_t(pick)].count))
                pick = i;
        }
        if (pick < 0)
            break;
        Box second{};
        if (!Split(bins, boxes[std::size_t(pick)], second))
            break;
        boxes.push_back(second);
    }
    const int count = int(boxes.size());
    // Entries from count onward stay as the caller zeroed them.
    for (int i = 0; i < count; ++i)
        palette[i] = MeanColour(bins, boxes[std::size_t(i)]);

    // Each occupied bin maps to the palette entry nearest its mean colour.
    std::vector<std::uint8_t> binIndex(kBinCount, 0);
    for (int i = 0; i < kBinCount; ++i) {
        const Bin& bin = bins[std::size_t(i)];
        if (!bin.count)
            continue;
        const auto mean = [&](int c) { return int((bin.sum[c] + bin.count / 2) / bin.count); };
        // A bin's nearest entry need not be the mean of its own box. count is at least 1 here, so
        // the lookup result fits in a byte.
        binIndex[std::size_t(i)] = std::uint8_t(KitFindNearestColor(palette, count, KitRgb(mean(0), mean(1), mean(2))));
    }
#pragma omp parallel for schedule(static) if (KitWorthParallel(std::size_t(width) * std::size_t(height)))
    // Every pixel in a bin gets the same index. Rows write separate outputs and binIndex is only
    // read, so rows can run in parallel.
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = rgb + std::size_t(y) * stride;
        std::uint8_t* out = indices + std::size_t(y) * indexStride;
        for (int x = 0; x < width; ++x, p += 3)
            out[x] = binIndex[std::size_t(BinOf(p))];
    }
    return count;
}

}  // namespace

int KitQuantizeTo8(const std::uint8_t* rgb, int width, int height, std::size_t rgbStride, int maxColors,
                   KitRgbQuad* palette, int* count, std::uint8_t* indices, std::size_t indexStride)
{
    // maxColors must lie in 2..kKitPaletteSize. Strides must hold 3 bytes per input pixel and 1
    // byte per index.
    if (!rgb || !indices || !palette || !count || width <= 0 || height <= 0 || maxColors < 2 ||
        maxColors > kKitPaletteSize || rgbStride < std::size_t(width) * 3 || indexStride < std::size_t(width)) {
        KitSetLastError(KIT_ERR_BAD_PARAM);
        return 0;
    }
    try {
        // The whole palette is zeroed first, so entries past *count read as zero on either path.
        std::fill(palette, palette + kKitPaletteSize, KitRgbQuad{});
        std::vector<std::uint32_t> colours;
        if (CollectExactColours(rgb, width, height, rgbStride, maxColors, colours)) {
            for (std::size_t i = 0; i < colours.size(); ++i)
                palette[i] = KitRgbQuad{std::uint8_t(colours[i]), std::uint8_t(colours[i] >> 8),
                                        std::uint8_t(colours[i] >> 16), 0};
            *count = int(colours.size());
            // Every pixel has an exact entry, so the match gives it that entry's index; the
            // match's result becomes this call's result.
            return KitMatchToPalette(rgb, width, height, rgbStride, palette, *count, indices, indexStride);
        }
        *count = MedianCut(rgb, width, height, rgbStride, maxColors, palette, indices, indexStride);
        return 1;
    } catch (const std::bad_alloc&) {
        KitSetLastError(KIT_ERR_MEMORY);
        return 0;
    }
}
