// The exposure merge: differently exposed pictures of one scene become one RGBE image.
// Every source pixel is weighted by how well exposed it is, turned back into relative
// radiance through an inverse camera response and divided by its picture's exposure factor.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "image/HdrImage.h"
#include "image/Rgbe.h"
#include "image/SourceExposure.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ProgressHost.h"
#include "platform/base/ProgressPulse.h"
#include "platform/base/SizeLimits.h"

namespace {

constexpr int kLevels8 = 256;
constexpr int kLevels16 = 65536;
// 8-bit values in a list with 16-bit pictures are brought to the 16-bit range (255 * 257 = 65535).
constexpr int kScale8To16 = 257;
constexpr int kProgressRows = 100;

enum WeightingType : int { WEIGHT_TRIANGLE = 0, WEIGHT_GAUSSIAN = 1, WEIGHT_CUSTOM = 2 };
enum ResponseKind : int { RESPONSE_NORMAL = 0, RESPONSE_LINEAR = 1, RESPONSE_CUSTOM = 2 };

struct LevelRange {
    int low;   // smallest non-zero channel value over all sources
    int high;  // largest channel value over all sources
};

// A curve table is used only when it covers every level.
const float* CurveFor(const std::vector<float>* curve, int levels)
{
    return curve && curve->size() >= std::size_t(levels) ? curve->data() : nullptr;
}

template <typename T>
void ScanLevels(const T* values, int width, int height, int scale, LevelRange& range)
{
    // Rows in bands by time: a big source's scan is long enough to hold up the window.
    // Minimum and maximum do not depend on how the rows are split.
    ForEachPulseBand(0, height, std::size_t(width), [&](int firstRow, int endRow) {
        int low = range.low, high = range.high;
        const int chunk = ParallelChunk(endRow - firstRow, std::size_t(width));
#pragma omp parallel for schedule(dynamic, chunk) reduction(min : low) reduction(max : high)
        for (int y = firstRow; y < endRow; ++y) {
            const T* row = values + std::size_t(y) * std::size_t(width) * 3;
            for (int x = 0; x < width; ++x) {
                const T* px = row + std::size_t(x) * 3;
                const int r = px[0] * scale, g = px[1] * scale, b = px[2] * scale;
                high = std::max(high, std::max(r, std::max(g, b)));
                // Zero channels are left out of the low end; an all-black pixel leaves it alone.
                int smallest = INT_MAX;
                for (int v : {r, g, b})
                    if (v != 0)
                        smallest = std::min(smallest, v);
                low = std::min(low, smallest);
            }
        }
        range.low = low;
        range.high = high;
    });
}

void ScanLevels(const SourceExposure& source, int levels, LevelRange& range)
{
    if (source.is16Bit)
        ScanLevels(source.pixels16.data(), source.width, source.height, 1, range);
    else
        ScanLevels(source.pixels8.data(), source.width, source.height, levels == kLevels16 ? kScale8To16 : 1, range);
}

void BuildCustomWeights(std::vector<float>& w, const float* curve, LevelRange range)
{
    const int n = int(w.size());
    const float half = float(n / 2);
    const float scale = float(n) / float(std::max(1, range.high - range.low));
    for (int i = range.low; i <= range.high; ++i) {
        const float h = float(i - range.low) * scale;
        const int k = int(h);
        if (k < 0 || k >= n)
            continue;
        const float frac = h - float(k);
        const int k2 = std::min(n - 1, k + 1);
        const float value = curve[k] / half + (curve[k2] / half - curve[k] / half) * frac;
        w[i] = value < 0.05f ? 0.0f : value;
    }
}

void BuildGaussianWeights(std::vector<float>& w, LevelRange range)
{
    const float middle = float(range.low + (range.high - range.low) / 2) - 0.5f;
    const float width = middle - float(range.low);
    if (width == 0.0f)
        return;  // no spread: every weight stays 0 rather than 0/0
    for (int i = range.low; i <= range.high; ++i) {
        const float d = float(i) - middle;
        const float value = std::exp(-8.0f * d * d / (width * width));
        w[i] = value < 0.001f ? 0.0f : value;
    }
}

// The divisor is the midpoint itself, so the peak weight is (high - low) / (high + low).
void BuildTriangleWeights(std::vector<float>& w, LevelRange range)
{
    const float middle = float(range.low + (range.high - range.low) / 2);
    const int rising = int(middle + 1.0f);
    for (int i = range.low; i <= range.high; ++i) {
        const float value = i < rising ? float(i - range.low) / middle : float(range.high - i) / middle;
        w[i] = value < 0.05f ? 0.0f : value;
    }
}

std::vector<float> BuildWeights(int type, const float* curve, LevelRange range, int levels)
{
    std::vector<float> w(std::size_t(levels), 0.0f);
    if (range.low > range.high)
        return w;
    if (type == WEIGHT_CUSTOM && curve)
        BuildCustomWeights(w, curve, range);
    else if (type == WEIGHT_GAUSSIAN)
        BuildGaussianWeights(w, range);
    else
        BuildTriangleWeights(w, range);
    return w;
}

std::vector<float> BuildResponse(int kind, const float* curve, int levels)
{
    std::vector<float> response(static_cast<std::size_t>(levels));
    const float top = float(levels - 1);
    for (int i = 0; i < levels; ++i) {
        if (kind == RESPONSE_CUSTOM && curve)
            response[i] = curve[i] / top;
        else if (kind == RESPONSE_LINEAR)
            response[i] = float(i) / top;
        else
            response[i] = std::pow(float(i) / float(levels), 1.7f) + 0.0001f;
    }
    return response;
}

// What the row loop needs of one source.
struct MergeSource {
    const std::uint8_t* pixels8;
    const std::uint16_t* pixels16;
    int width;
    int height;
    float factor;
    const std::uint8_t* mask;  // null when absent or not in effect
    // Where this source clips a channel, the least light there: its response at the window's
    // top over its factor, on the image's scale. And how many sources are at least as bright.
    double clipBound[3] = {0.0, 0.0, 0.0};
    int asBright = 0;
};

struct MergeTables {
    const float* response[3];
    const float* weights;
    int wlo;
    int whi;
    int scale8;
};

// What a picture holds at one pixel: its three values (0 outside the picture) and how much of
// its weight the ghost mask keeps. False when the mask paints the pixel out entirely.
template <typename T>
bool ReadPixel(const MergeSource& s, const T* pixels, const MergeTables& t, int x, int y, int v[3], float& keep)
{
    v[0] = v[1] = v[2] = 0;
    keep = 1.0f;
    if (x >= s.width || y >= s.height)
        return true;
    const std::size_t p = std::size_t(y) * std::size_t(s.width) + std::size_t(x);
    if (s.mask) {
        keep = 1.0f - float(s.mask[p]) / 255.0f;
        if (s.mask[p] == 255)
            return false;
    }
    for (int c = 0; c < 3; ++c)
        v[c] = pixels[p * 3 + c] * (sizeof(T) == 1 ? t.scale8 : 1);
    return true;
}

bool ReadPixel(const MergeSource& s, const MergeTables& t, int x, int y, int v[3], float& keep)
{
    return s.pixels16 ? ReadPixel(s, s.pixels16, t, x, y, v, keep) : ReadPixel(s, s.pixels8, t, x, y, v, keep);
}

constexpr float kNoClip = std::numeric_limits<float>::infinity();

// What the pictures that clip a pixel's channels say: per channel the darkest picture that
// clips it (null when none does) and how many pictures do.
struct ClipRecord {
    const MergeSource* darkest[3] = {nullptr, nullptr, nullptr};
    int count[3] = {0, 0, 0};
};

// The sums of one pixel: per channel the weighted radiance and the weight, and its clips.
struct PixelSums {
    double* sum;
    double* weight;
    ClipRecord* clip;
};

// A clipped channel (above the window) says only that the light was brighter than the
// picture could hold: divided by a brighter picture's factor it reads far too dark, so it is
// left out of its channel and the others speak for it (or, where all clip, the fallback).
// It still bounds the light from below (see FinishPixel), and so does a picture painted out
// only in part. Channels of pictures at least as bright as `ceiling` are left out as well.
// Inlined into the row loops: a call per pixel and source would cost the merge a tenth of its time.
__attribute__((always_inline)) inline void Accumulate(const MergeTables& t, const MergeSource& s, const int v[3],
                                                      float keep, const PixelSums& p, const float* ceiling = nullptr)
{
    const auto clipped = [&](int c) {
        if (v[c] <= t.whi)
            return false;
        if (keep > 0.0f) {
            const MergeSource*& darkest = p.clip->darkest[c];
            if (!darkest || s.factor < darkest->factor)
                darkest = &s;
            ++p.clip->count[c];
        }
        return true;
    };
    const float u = (t.weights[v[0]] * keep + t.weights[v[1]] * keep + t.weights[v[2]] * keep) / 3.0f;
    if (u == 0.0f) {
        for (int c = 0; c < 3; ++c)
            clipped(c);
        return;  // adds nothing else
    }
    for (int c = 0; c < 3; ++c) {
        if (clipped(c) || (ceiling && s.factor >= ceiling[c]))
            continue;
        p.sum[c] += double(u) * t.response[c][v[c]] / s.factor;
        p.weight[c] += u;
    }
}

// Running sums of one output row, pixel by pixel.
struct RowSums {
    std::vector<double> sum;       // 3 per pixel
    std::vector<double> weight;    // 3 per pixel
    std::vector<ClipRecord> clip;  // 1 per pixel

    void Reset(int width)
    {
        sum.assign(std::size_t(width) * 3, 0.0);
        weight.assign(std::size_t(width) * 3, 0.0);
        clip.assign(std::size_t(width), ClipRecord{});
    }
    PixelSums At(int x) { return {&sum[std::size_t(x) * 3], &weight[std::size_t(x) * 3], &clip[std::size_t(x)]}; }
};

// Adds one source's row y to the sums, in the same per-pixel order as any other row.
template <typename T, bool Masked>
void AccumulateRow(const MergeSource& s, const T* pixels, const MergeTables& t, int y, int width, RowSums& row)
{
    const int inside = y < s.height ? std::min(width, s.width) : 0;
    const std::size_t start = std::size_t(y) * std::size_t(s.width);
    for (int x = 0; x < inside; ++x) {
        const T* px = pixels + (start + std::size_t(x)) * 3;
        const int v[3] = {px[0] * (sizeof(T) == 1 ? t.scale8 : 1), px[1] * (sizeof(T) == 1 ? t.scale8 : 1),
                          px[2] * (sizeof(T) == 1 ? t.scale8 : 1)};
        const float keep = Masked ? 1.0f - float(s.mask[start + std::size_t(x)]) / 255.0f : 1.0f;
        Accumulate(t, s, v, keep, row.At(x));
    }
    // Outside a smaller source every channel reads 0.
    const int zero[3] = {0, 0, 0};
    for (int x = inside; x < width; ++x)
        Accumulate(t, s, zero, 1.0f, row.At(x));
}

void AccumulateRow(const MergeSource& s, const MergeTables& t, int y, int width, RowSums& row)
{
    if (s.pixels16)
        s.mask ? AccumulateRow<std::uint16_t, true>(s, s.pixels16, t, y, width, row)
               : AccumulateRow<std::uint16_t, false>(s, s.pixels16, t, y, width, row);
    else
        s.mask ? AccumulateRow<std::uint8_t, true>(s, s.pixels8, t, y, width, row)
               : AccumulateRow<std::uint8_t, false>(s, s.pixels8, t, y, width, row);
}

// A picture at least as bright as one that clips a channel clips it too: where such a picture
// holds the channel inside the window, only noise put it there (JPEG's, near the clip level),
// and divided by its larger factor it reads far too dark. True when some picture at least as
// bright as the darkest that clips a channel did not clip it (it may have spoken for it).
bool MayContradict(const ClipRecord& clip)
{
    for (int c = 0; c < 3; ++c)
        if (clip.darkest[c] && clip.count[c] != clip.darkest[c]->asBright)
            return true;
    return false;
}

// Takes the pixel's sums again without the channels of pictures at least as bright as the
// darkest that clips them.
void LeaveOutContradictions(const std::vector<MergeSource>& sources, const MergeTables& t, int x, int y,
                            const PixelSums& p)
{
    float ceiling[3];
    for (int c = 0; c < 3; ++c)
        ceiling[c] = p.clip->darkest[c] ? p.clip->darkest[c]->factor : kNoClip;
    for (int c = 0; c < 3; ++c)
        p.sum[c] = p.weight[c] = 0.0;
    *p.clip = ClipRecord{};
    for (const MergeSource& s : sources) {
        int v[3];
        float keep;
        if (ReadPixel(s, t, x, y, v, keep))
            Accumulate(t, s, v, keep, p, ceiling);
    }
}

// The value and exposure factor of the source that supplies a channel no source exposed well.
struct Fallback {
    int value = -1;
    float factor = 0.0f;
};

// The channels of a pixel that no source gave weight: one under-exposed everywhere takes the
// brightest source's value, one over-exposed everywhere the darkest source's (the bright one
// wins). False when a channel has neither: the pixel is then black.
bool FallBack(const std::vector<MergeSource>& sources, const MergeTables& t, int x, int y, const bool missing[3],
              double colour[3])
{
    Fallback dark[3], bright[3];
    for (int c = 0; c < 3; ++c) {
        dark[c].factor = -1e6f;
        bright[c].factor = 1e6f;
    }
    for (const MergeSource& s : sources) {
        int v[3];
        float keep;
        // A pixel the user painted out must not come back as a fallback either.
        if (!ReadPixel(s, t, x, y, v, keep))
            continue;
        for (int c = 0; c < 3; ++c) {
            if (v[c] > t.whi && s.factor < bright[c].factor)
                bright[c] = {v[c], s.factor};
            if (v[c] < t.wlo && s.factor > dark[c].factor)
                dark[c] = {v[c], s.factor};
        }
    }
    for (int c = 0; c < 3; ++c) {
        if (!missing[c])
            continue;
        const Fallback& chosen = bright[c].value >= 0 ? bright[c] : dark[c];
        if (chosen.value < 0)
            return false;
        colour[c] = double(t.response[c][chosen.value]) / chosen.factor / 179.0;
    }
    return true;
}

// The pixel's colour from its sums; returns the number of channel fallbacks taken. A clipped
// observation is a lower bound: no channel ends below what the darkest picture that clips it
// gives at the window's top (its response there divided by its factor).
int FinishPixel(const std::vector<MergeSource>& sources, const MergeTables& t, int x, int y, const PixelSums& p,
                std::uint8_t* pixel)
{
    if (MayContradict(*p.clip))
        LeaveOutContradictions(sources, t, x, y, p);
    double colour[3];
    bool missing[3];
    int missingCount = 0;
    for (int c = 0; c < 3; ++c) {
        missing[c] = p.weight[c] == 0.0;
        missingCount += missing[c];
        colour[c] = missing[c] ? 0.0 : p.sum[c] / p.weight[c] / 179.0;
    }
    if (missingCount != 0 && !FallBack(sources, t, x, y, missing, colour)) {
        std::memset(pixel, 0, 4);
        return missingCount;
    }
    for (int c = 0; c < 3; ++c)
        if (p.clip->darkest[c])
            colour[c] = std::max(colour[c], p.clip->darkest[c]->clipBound[c]);
    RgbeEncodeDouble(colour[0], colour[1], colour[2], pixel);
    return missingCount;
}

// Fills in each source's clip bounds and how many sources are at least as bright.
void PrepareClipBounds(const MergeTables& t, std::vector<MergeSource>& sources)
{
    for (MergeSource& s : sources) {
        for (int c = 0; c < 3; ++c)
            s.clipBound[c] = double(t.response[c][t.whi]) / s.factor / 179.0;
        s.asBright = int(std::count_if(sources.begin(), sources.end(),
                                       [&](const MergeSource& other) { return other.factor >= s.factor; }));
    }
}

// Merges output row y; returns the number of channel fallbacks taken.
int MergeRow(const std::vector<MergeSource>& sources, const MergeTables& t, int y, int width, RowSums& row,
             std::uint8_t* out)
{
    row.Reset(width);
    for (const MergeSource& s : sources)
        AccumulateRow(s, t, y, width, row);
    int fallbacks = 0;
    for (int x = 0; x < width; ++x)
        fallbacks += FinishPixel(sources, t, x, y, row.At(x), out + std::size_t(x) * 4);
    return fallbacks;
}

// Merges output rows [first, end) across the threads; returns the channel fallbacks taken.
long long MergeRows(const std::vector<MergeSource>& sources, const MergeTables& t, int first, int end, int width,
                    std::uint8_t* out)
{
    long long fallbacks = 0;
#pragma omp parallel reduction(+ : fallbacks)
    {
        RowSums sums;
#pragma omp for schedule(dynamic, 2)
        for (int y = first; y < end; ++y)
            fallbacks += MergeRow(sources, t, y, width, sums, out + std::size_t(y) * std::size_t(width) * 4);
    }
    return fallbacks;
}

}  // namespace

int CHdrImage::MergeExposures(const SourceExposureList* sources, IProgressHost* progress, int weightingType,
                              const std::vector<float>* weightingCurve, int responseKind,
                              const std::vector<float>* responseCurve)
{
    if (!sources || sources->empty())
        return 0;
    int levels = kLevels8;
    for (const auto& source : *sources)
        if (source && source->is16Bit)
            levels = kLevels16;
    if (progress)
        progress->SetRange(0, 100);

    const int count = int(sources->size());
    LevelRange range{levels, 0};
    int width = 0, height = 0;
    for (int j = 1; j <= count; ++j) {
        const SourceExposure* source = (*sources)[std::size_t(j - 1)].get();
        if (!source || !source->HasConsistentPixels() || !source->HasConsistentMask()) {
            AfxMessageBox("Cannot read file!");
            return 0;
        }
        if (progress) {
            progress->SetPos((50 / count) * j);
            if (progress->CheckCancel())
                return 0;
        }
        ScanLevels(*source, levels, range);
        width = std::max(width, source->width);
        height = std::max(height, source->height);
    }

    const std::vector<float> weights = BuildWeights(weightingType, CurveFor(weightingCurve, levels), range, levels);
    const auto pixelCount = CheckedPixelCount(width, height);
    PixelBuffer pixels = pixelCount ? AllocatePixelBuffer(*pixelCount * 4) : nullptr;
    if (!pixels) {
        AfxMessageBox("Memory allocation error!");
        return 0;
    }
    // A cancel during the merge gives the image back what it held.
    PixelBuffer held = std::move(m_pData);
    const int heldWidth = m_nWidth, heldHeight = m_nHeight;
    AdoptPixels(std::move(pixels), width, height);
    const std::vector<float> response = BuildResponse(responseKind, CurveFor(responseCurve, levels), levels);
    if (progress)
        progress->SetPos(50);
    if (MergeWeighted(*sources, response.data(), response.data(), response.data(), weights.data(), levels, progress) <
        0) {
        AdoptPixels(std::move(held), heldWidth, heldHeight);
        return 0;
    }
    return 1;
}

int CHdrImage::MergeWeighted(const SourceExposureList& sources, const float* responseR, const float* responseG,
                             const float* responseB, const float* weights, int levels, IProgressHost* progress)
{
    if (!HasData())
        return 0;
    MergeTables tables{{responseR, responseG, responseB}, weights, 0, levels - 1,
                       levels == kLevels16 ? kScale8To16 : 1};
    const auto first = std::find_if(weights, weights + levels, [](float w) { return w > 0.0f; });
    if (first != weights + levels) {
        tables.wlo = int(first - weights);
        tables.whi = int(std::find_if(std::make_reverse_iterator(weights + levels), std::make_reverse_iterator(weights),
                                      [](float w) { return w > 0.0f; }).base() - weights) - 1;
    }

    const bool masksInEffect = std::any_of(sources.begin(), sources.end(), [](const auto& s) { return s && s->reference; });
    std::vector<MergeSource> inputs;
    for (const auto& s : sources) {
        if (!s || !s->HasConsistentPixels())
            continue;
        const bool maskUsable = masksInEffect && s->HasMask() && s->HasConsistentMask();
        inputs.push_back({s->is16Bit ? nullptr : s->pixels8.data(), s->is16Bit ? s->pixels16.data() : nullptr,
                          s->width, s->height, s->factor, maskUsable ? s->mask.data() : nullptr});
    }

    PrepareClipBounds(tables, inputs);

    const int width = m_nWidth, height = m_nHeight;
    std::uint8_t* out = m_pData.get();
    long long fallbacks = 0;
    bool cancelled = false;
    // Rows in bands by time, and the progress between blocks of rows as well (without a host
    // the blocks take all the rows). Every row is merged alone, so neither split shows in the result.
    const int blockRows = progress ? kProgressRows : std::max(1, height);
    const PulseWork rowWork{std::size_t(width), std::size_t(width) * std::max<std::size_t>(inputs.size(), 1)};
    ForEachPulseBand(0, height, rowWork, [&](int firstRow, int endRow) {
        for (int start = firstRow; start < endRow && !cancelled;) {
            if (progress && start % blockRows == 0) {
                progress->SetPos(int(float(start) * (50.0f / float(height)) + 50.0f));
                cancelled = progress->CheckCancel();
                if (cancelled)
                    return;
            }
            const int end = std::min(endRow, (start / blockRows + 1) * blockRows);
            fallbacks += MergeRows(inputs, tables, start, end, width, out);
            start = end;
        }
    });
    if (cancelled)
        return -1;
    return int(std::min<long long>(fallbacks, 0x7fffffff));
}
