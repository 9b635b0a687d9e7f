// CHdrImage display conversions and histogram: 8-bit renderings without the tone-mapping
// engine. Per-channel results come from (mantissa, exponent) tables, so a conversion costs a
// few lookups per pixel.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "image/HdrImage.h"
#include "image/RgbeChannelTable.h"
#include "platform/base/ProgressPulse.h"

namespace {

constexpr float kMinimumFloor = 1e-6f;
constexpr float kEmptyMinimum = 1e9f;
constexpr float kEmptyMaximum = -1e9f;
// Below this many pixels a conversion runs on the calling thread.
constexpr std::size_t kParallelPixels = 1 << 16;
// A display pixel is three lookups, but the display's bitmap is fresh memory whose first writes
// fault in a page every thousand pixels, which costs far more: so weighed, the first band, sized
// before any is timed, stays short on a huge picture.
constexpr std::size_t kFreshDisplayPixelCost = 16;

// The byte of a display value: trunc((v - minimum) / step) limited to 0..255. A step of 0 or
// less (a slice that closes the range) thresholds at the minimum instead of dividing.
struct DisplayByteRule {
    float minimum;
    float step;

    std::uint8_t operator()(float v) const
    {
        if (!(step > 0.0f))
            return v > minimum ? 255 : 0;
        const float t = (v - minimum) / step;
        if (!(t >= 1.0f))
            return 0;
        return t >= 255.0f ? 255 : std::uint8_t(t);
    }
};

// Running minimum and maximum of display values; NaN never takes part.
struct DisplayRange {
    float minimum = kEmptyMinimum;
    float maximum = kEmptyMaximum;

    void Add(float v)
    {
        if (v < minimum)
            minimum = v;
        if (v > maximum)
            maximum = v;
    }
    // An empty part keeps its sentinels, which never win either comparison.
    void Merge(const DisplayRange& other)
    {
        if (other.minimum < minimum)
            minimum = other.minimum;
        if (other.maximum > maximum)
            maximum = other.maximum;
    }
    // Floors the minimum, then opens an empty range by 0.5 so that a flat picture is not white.
    void Finish()
    {
        if (minimum <= kMinimumFloor)
            minimum = kMinimumFloor;
        if (maximum <= minimum)
            maximum = minimum + 0.5f;
    }
};

float DisplayCurve(float value, float k, float inverseGamma)
{
    return std::pow(1.0f - std::exp(-value * k), inverseGamma);
}

int MantissaMean(const std::uint8_t* pixel)
{
    return (pixel[0] + pixel[1] + pixel[2]) / 3;
}

}  // namespace

// ---- Histogram ----

void CHdrImage::ComputeHistogram(int bins, int step)
{
    m_histogram.clear();
    m_nBins = std::max(bins, 0);
    m_nSampleStep = std::max(step, 1);
    m_histogram.assign(std::size_t(m_nBins), 0.0f);

    const float inverseGamma = 1.0f / m_fGamma;
    DisplayRange range;
    const std::size_t count = GetPixelCount();
    for (std::size_t p = 0; p < count; p += std::size_t(m_nSampleStep)) {
        const std::uint8_t* pixel = m_pData.get() + p * 4;
        const float green = pixel[3] ? float(pixel[1]) * float(m_decodeTable[pixel[3]]) : 0.0f;
        range.Add(DisplayCurve(green, m_fExposure, inverseGamma));
    }
    range.Finish();
    m_fDisplayMin = range.minimum;
    m_fDisplayMax = range.maximum;
    FillHistogram(m_nBins, m_nSampleStep, range.minimum, range.maximum);
}

void CHdrImage::FillHistogram(int bins, int step, float minimum, float maximum)
{
    if (bins < 1 || int(m_histogram.size()) < bins)
        return;
    step = std::max(step, 1);
    if (maximum <= minimum)
        maximum = minimum + 0.5f;
    const float binWidth = (maximum - minimum) / float(bins);
    const float inverseGamma = 1.0f / m_fGamma;

    // Counted in integers: float bins would stop counting at 2^24.
    std::vector<std::size_t> counts(std::size_t(bins), 0);
    std::size_t total = 0;
    const std::size_t pixels = GetPixelCount();
    for (std::size_t p = 0; p < pixels; p += std::size_t(step)) {
        const std::uint8_t* pixel = m_pData.get() + p * 4;
        const float green = pixel[3] ? float(pixel[1]) * float(m_decodeTable[pixel[3]]) : 0.0f;
        const float v = DisplayCurve(green, m_fExposure, inverseGamma);
        if (!(v > 0.0f))
            continue;
        const float position = (v - minimum) / binWidth;
        // trunc(position) must lie in 0..bins; bins itself counts in the last bin.
        if (!(position > -1.0f) || position >= float(bins) + 1.0f)
            continue;
        const int bin = std::min(int(position), bins - 1);
        ++counts[std::size_t(bin)];
        ++total;
    }
    std::fill(m_histogram.begin(), m_histogram.begin() + bins, 0.0f);
    if (total == 0)
        return;
    // Scaled so that the bins sum to the step.
    const float perSample = float(total) / float(step);
    for (int i = 0; i < bins; ++i)
        m_histogram[std::size_t(i)] = float(counts[std::size_t(i)]) / perSample;
}

float CHdrImage::GetHistogramMax() const
{
    if (m_nBins < 1 || m_histogram.empty())
        return -1.0f;
    return *std::max_element(m_histogram.begin(), m_histogram.end());
}

void CHdrImage::GetHistogramBytes(std::uint8_t out[256]) const
{
    if (m_nBins < 1 || m_histogram.empty())
        return;
    const float largest = GetHistogramMax();
    std::memset(out, 0, 256);
    if (!(largest > 0.0f))
        return;
    const float scale = 255.0f / largest;
    const int bins = std::min<int>(256, int(m_histogram.size()));
    for (int i = 0; i < bins; ++i) {
        const float v = m_histogram[std::size_t(i)] * scale;
        out[i] = v >= 255.0f ? 255 : (v >= 1.0f ? std::uint8_t(v) : 0);
    }
}

// ---- Display bitmap and packed RGB ----

namespace {

// Bytes of value^(1 / gamma) over the display range stretched by s.
CRgbeChannelTable<std::uint8_t> GammaByteTable(const double* decodeTable, float gamma, float minimum, float maximum,
                                               float stretch)
{
    const float inverseGamma = 1.0f / gamma;
    const DisplayByteRule rule{minimum, ((maximum + (maximum - minimum) * stretch) - minimum) / 255.0f};
    CRgbeChannelTable<std::uint8_t> table;
    table.Build(decodeTable, [&](float value) { return rule(std::pow(value, inverseGamma)); });
    return table;
}

}  // namespace

void CHdrImage::ToDisplayDib(std::uint8_t* bits, int width, int height, float stretch)
{
    if (!bits || !HasData() || width != m_nWidth || height != m_nHeight)
        return;
    if (m_fDisplayMax <= m_fDisplayMin)
        m_fDisplayMax = m_fDisplayMin + 0.5f;
    const auto table = GammaByteTable(m_decodeTable, m_fGamma, m_fDisplayMin, m_fDisplayMax, stretch);
    const std::uint8_t* pixels = m_pData.get();
    // In bands with a pulse between: the display of a resized picture can take a second.
    ParallelForWithPulse(
        0, height, PulseWork(std::size_t(width), std::size_t(width) * kFreshDisplayPixelCost),
        [&](int y) {
            const std::uint8_t* in = pixels + std::size_t(y) * width * 4;
            std::uint8_t* out = bits + std::size_t(height - 1 - y) * width * 4;
            for (int x = 0; x < width; ++x, in += 4, out += 4) {
                out[0] = table(in[2], in[3]);
                out[1] = table(in[1], in[3]);
                out[2] = table(in[0], in[3]);
            }
        },
        GetPixelCount() >= kParallelPixels);
}

void CHdrImage::ToDisplayRgb(std::uint8_t* out, int width, int height, float stretch)
{
    if (!out || !HasData() || width != m_nWidth || height != m_nHeight)
        return;
    if (m_fDisplayMax <= m_fDisplayMin)
        m_fDisplayMax = m_fDisplayMin + 0.5f;
    const auto table = GammaByteTable(m_decodeTable, m_fGamma, m_fDisplayMin, m_fDisplayMax, stretch);
    const std::uint8_t* pixels = m_pData.get();
#pragma omp parallel for schedule(dynamic, 16) if (GetPixelCount() >= kParallelPixels)
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = pixels + std::size_t(y) * width * 4;
        std::uint8_t* rgb = out + std::size_t(y) * width * 3;
        for (int x = 0; x < width; ++x, in += 4, rgb += 3) {
            rgb[0] = table(in[0], in[3]);
            rgb[1] = table(in[1], in[3]);
            rgb[2] = table(in[2], in[3]);
        }
    }
}

// ---- Simple tone mapping ----

void CHdrImage::ToDisplayExponential(std::uint8_t* out, int width, int height, float k, float g,
                                     const std::uint8_t* curve)
{
    if (!out || !HasData() || width != m_nWidth || height != m_nHeight)
        return;
    const float inverseGamma = 1.0f / g;
    CRgbeChannelTable<float> values;
    values.Build(m_decodeTable, [&](float value) { return DisplayCurve(value, k, inverseGamma); });

    const std::uint8_t* pixels = m_pData.get();
    const bool parallel = GetPixelCount() >= kParallelPixels;
    DisplayRange range;
#pragma omp parallel if (parallel)
    {
        DisplayRange part;
#pragma omp for schedule(dynamic, 16)
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* in = pixels + std::size_t(y) * width * 4;
            for (int x = 0; x < width; ++x, in += 4)
                part.Add(values(std::uint8_t(MantissaMean(in)), in[3]));
        }
        // Minimum and maximum do not depend on the order they are combined in.
#pragma omp critical
        range.Merge(part);
    }
    range.Finish();
    m_fDisplayMin = range.minimum;
    m_fDisplayMax = range.maximum;

    const float span = range.maximum - range.minimum;
    const DisplayByteRule rule{range.minimum, span / 255.0f};
#pragma omp parallel for schedule(dynamic, 16) if (parallel)
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = pixels + std::size_t(y) * width * 4;
        std::uint8_t* rgb = out + std::size_t(y) * width * 3;
        for (int x = 0; x < width; ++x, in += 4, rgb += 3) {
            float r = values(in[0], in[3]);
            float gr = values(in[1], in[3]);
            float b = values(in[2], in[3]);
            if (curve) {
                const float position = ((b + gr + r) / 3.0f - range.minimum) / rule.step;
                if (position > -1.0f && position < 256.0f) {
                    const float lift = span * float(curve[int(position)] - 128) / 128.0f;
                    r += lift;
                    gr += lift;
                    b += lift;
                }
            }
            rgb[0] = rule(r);
            rgb[1] = rule(gr);
            rgb[2] = rule(b);
        }
    }
}

// ---- Thumbnail ----

void CHdrImage::ToPreviewRgb8(std::uint8_t* out, int width, int height, int step) const
{
    if (!out || width < 1 || height < 1 || step < 1)
        return;
    if (step == 1 && (width != m_nWidth || height != m_nHeight))
        return;
    const float inverseGamma = 1.0f / 2.2f;
    CRgbeChannelTable<float> values;
    values.Build(m_decodeTable, [&](float value) { return DisplayCurve(value, 2.0f, inverseGamma); });

    // Output columns and rows below these sample inside the image.
    const int insideWidth = std::min(width, m_nWidth > 0 ? (m_nWidth - 1) / step + 1 : 0);
    const int insideHeight = std::min(height, m_nHeight > 0 ? (m_nHeight - 1) / step + 1 : 0);
    auto source = [&](int j, int i) {
        return m_pData.get() + (std::size_t(i) * step * m_nWidth + std::size_t(j) * step) * 4;
    };
    DisplayRange range;
    for (int i = 0; i < insideHeight; ++i)
        for (int j = 0; j < insideWidth; ++j) {
            const std::uint8_t* in = source(j, i);
            range.Add(values(std::uint8_t(MantissaMean(in)), in[3]));
        }
    range.Finish();
    const DisplayByteRule rule{range.minimum, (range.maximum - range.minimum) / 255.0f};

    std::memset(out, 0, std::size_t(width) * height * 3);
    for (int i = 0; i < insideHeight; ++i) {
        std::uint8_t* rgb = out + std::size_t(i) * width * 3;
        for (int j = 0; j < insideWidth; ++j, rgb += 3) {
            const std::uint8_t* in = source(j, i);
            rgb[0] = rule(values(in[0], in[3]));
            rgb[1] = rule(values(in[1], in[3]));
            rgb[2] = rule(values(in[2], in[3]));
        }
    }
}
