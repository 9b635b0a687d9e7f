#include "tonemap/engine/kernels/TmLibrary.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "platform/base/ProgressPulse.h"
#include "platform/base/HugePages.h"

namespace {

constexpr double kMinLuminance = 1.125352e-07;  // exp(-2048 / 128): the darkest counted brightness
constexpr float kGamutLower[3] = {5.6267599e-08f, 5.6267599e-08f, 5.6267599e-08f};
constexpr float kGamutUpper[3] = {1.0f, 1.0f, 1.0f};
constexpr double kDefaultDisplayRange = 32.0;
constexpr double kDefaultDisplayMax = 100.0;

const char* ErrorText(int code)
{
    static const char* const texts[] = {
        "no error",
        "out of memory",
        "illegal argument value",
        "invalid tone mapping",
        "cannot compute tone mapping",
        "file cannot be opened or is the wrong type",
        "code consistency error 1",
        "code consistency error 2",
    };
    return code >= 0 && code < int(std::size(texts)) ? texts[code] : "unknown error";
}

// Gammas arrive from sliders and callers; anything below 0.75 (or NaN) means "use the default".
bool UsableGamma(double gamma)
{
    return gamma >= 0.75;
}

// Map entries are display values x 256 read as unsigned 16-bit: saturate, NaN-safe.
std::uint16_t MapEntry(double value)
{
    if (!(value > 0.0))
        return 0;
    return value >= 65535.0 ? 65535 : std::uint16_t(int(value));
}

// An input channel scaled to the library's units; NaN counts as black and overflow as the
// largest float, so brightness and chroma stay finite.
float ScaledChannel(float value, double inputScale)
{
    const float scaled = value * float(inputScale);
    if (std::isnan(scaled))
        return 0.0f;
    return std::clamp(scaled, -FLT_MAX, FLT_MAX);
}

double Luminance(const TmState& state, const float c[3])
{
    return double(state.lumWeights[0]) * c[0] + double(state.lumWeights[1]) * c[1] + double(state.lumWeights[2]) * c[2];
}

std::int16_t BrightnessOf(double luminance)
{
    const double b = kTmBrightnessScale * std::log(luminance);
    return std::int16_t(int(b > 0.0 ? b + 0.5 : b - 0.5));
}

// Chroma bytes are (int)(256 v^(1/gamma)) for v below 0.999 and 255 from there on. Instead
// of a pow per channel, the smallest v that reaches each byte value is found once, by
// bisection over the doubles with that very formula; since pow rises with v, the byte of v
// is the highest level whose limit v reaches. A coarse table over v gives the level at the
// start of v's stretch, from which the search moves up at most a few levels.
class ChromaLevels {
public:
    explicit ChromaLevels(double displayGamma)
    {
        const double exponent = 1.0 / displayGamma;
        const auto reaches = [exponent](double v, int level) { return int(256.0 * std::pow(v, exponent)) >= level; };
        m_lowest.fill(std::numeric_limits<double>::infinity());
        m_lowest[0] = 0.0;
        std::uint64_t below = std::bit_cast<std::uint64_t>(0.0);  // reaches no level above 0
        const std::uint64_t top = std::bit_cast<std::uint64_t>(kTop);
        for (int level = 1; level < 256 && reaches(kTop, level); ++level) {
            // Positive doubles sort as their bit patterns do.
            std::uint64_t hi = top;
            while (hi - below > 1) {
                const std::uint64_t mid = below + (hi - below) / 2;
                if (reaches(std::bit_cast<double>(mid), level))
                    hi = mid;
                else
                    below = mid;
            }
            m_lowest[std::size_t(level)] = std::bit_cast<double>(hi);
        }
        int level = 0;
        for (int stretch = 0; stretch < kStretches; ++stretch) {
            level = ClimbFrom(level, double(stretch) / kStretches);
            m_stretchStart[std::size_t(stretch)] = std::uint8_t(level);
        }
    }

    std::uint8_t Byte(double v) const
    {
        if (!(v < kTop))  // also NaN
            return 255;
        if (v <= 0.0)
            return 0;
        // v * kStretches is exact (a power of two), so v lies in the stretch it truncates to.
        return std::uint8_t(ClimbFrom(m_stretchStart[std::size_t(v * kStretches)], v));
    }

private:
    static constexpr double kTop = 0.999;
    static constexpr int kStretches = 4096;

    // The highest level at or above start whose limit v reaches.
    int ClimbFrom(int start, double v) const
    {
        int level = start;
        while (m_lowest[std::size_t(level) + 1] <= v)
            ++level;
        return level;
    }

    std::array<double, 257> m_lowest;  // smallest v whose byte is at least the index; 256 never
    std::array<std::uint8_t, kStretches> m_stretchStart;  // level of v = stretch / kStretches
};

void ConvertPixel(const TmState& state, const ChromaLevels& levels, const float* rgb, std::int16_t* brightness,
                  std::uint8_t* chroma)
{
    float c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = ScaledChannel(rgb[i], state.inputScale);
    double y = Luminance(state, c);
    if (ClipToGamut(c, y, kGamutLower, kGamutUpper))
        y = Luminance(state, c);
    if (y < kMinLuminance) {
        *brightness = kTmNoBrightness;
        y = kMinLuminance;
    } else {
        *brightness = BrightnessOf(y);
    }
    if (chroma)
        for (int i = 0; i < 3; ++i)
            chroma[i] = levels.Byte(c[i] * double(state.lumWeights[i]) / y);
}

// Converts the scan in blocks small enough to stay in cache, however the reader makes them.
// Every pixel is converted alone, so the result is the same for any thread count.
void ConvertScan(const TmState& state, const TmScanReader& read, int count, std::int16_t* brightness,
                 std::uint8_t* chroma)
{
    constexpr int kBlock = 4096;
    const ChromaLevels levels(state.displayGamma);
    const int blocks = count / kBlock + (count % kBlock != 0);
    ForEachPulseBand(0, blocks, kBlock, [&](int firstBlock, int endBlock) {
#pragma omp parallel
        {
            std::unique_ptr<float[]> buffer(new float[3 * kBlock]);
#pragma omp for schedule(dynamic, 4)
            for (int block = firstBlock; block < endBlock; ++block) {
                const std::size_t first = std::size_t(block) * kBlock;
                const int n = std::min(kBlock, count - int(first));
                const float* rgb = read(first, n, buffer.get());
                for (int i = 0; i < n; ++i)
                    ConvertPixel(state, levels, rgb + 3 * std::size_t(i), brightness + first + i,
                                 chroma ? chroma + 3 * (first + std::size_t(i)) : nullptr);
            }
        }
    });
}

TmScanReader ReadFrom(const float* scan)
{
    return [scan](std::size_t first, int, float*) { return scan + 3 * first; };
}

// Scale of the linear map that puts the histogram's log-average luminance at the middle of
// the display range. A histogram without weight (zero total) has no average: 0, which
// tmFixedMapping reads as its default scale 1.
double LinearMapScale(const TmState& state, double displayRange, double displayMax)
{
    const int firstBin = TmBin(state.histLow);
    double total = 0.0;
    double weightedSum = 0.0;
    for (std::size_t k = 0; k < state.histBins.size(); ++k) {
        total += double(state.histBins[k]);
        weightedSum += double(state.histBins[k]) * (8.0 * (firstBin + double(k)) - 2044.0);
    }
    if (!(total > 0.0))
        return 0.0;
    const double displayAverage = std::sqrt(displayMax * (displayMax / displayRange));
    const double worldAverage = std::exp(weightedSum / total / kTmBrightnessScale);
    return state.inputScale * (displayAverage / worldAverage) / displayMax;
}

// Clips the working histogram at a common ceiling until the trimmed counts are negligible,
// leaving the cumulative distribution of the clipped bins in cum. False when so little is
// left that the histogram carries no shape (a flat picture ends here): use the linear map.
bool ClipHistogram(std::vector<std::int64_t>& bins, std::vector<float>& cum, std::int64_t total,
                   std::int64_t threshold, double brightnessSpan, double logRange)
{
    const std::size_t n = bins.size();
    for (;;) {
        std::int64_t running = 0;
        for (std::size_t k = 0; k < n; ++k) {
            cum[k] = float(double(running) / double(total));
            running += bins[k];
        }
        cum[n] = 1.0f;
        const auto ceiling = std::int64_t(double(total) * brightnessSpan / (double(n) * kTmBrightnessScale) / logRange + 1.0);
        std::int64_t trimmings = 0;
        for (std::size_t k = n; k-- > 0;) {
            if (bins[k] > ceiling) {
                trimmings += bins[k] - ceiling;
                bins[k] = ceiling;
            }
        }
        total -= trimmings;
        if (total <= threshold)
            return false;
        if (trimmings <= threshold)
            return true;
    }
}

void FillHistogramMap(TmState& state, const std::vector<float>& cum, double gamma, double displayRange, double displayMax)
{
    const double minDisplay = displayMax / displayRange;
    const double logRange = std::log(displayRange);
    const int span = state.mapHigh - state.mapLow;
    const double bins = double(cum.size() - 2);
    for (int i = span; i >= 0; --i) {
        const double d = double(i) / span * bins;
        const int j = int(d);
        const double f = d - j;
        const double display = minDisplay * std::exp(logRange * ((1.0 - f) * cum[j] + f * cum[j + 1]));
        state.brightnessMap[i] = MapEntry(256.0 * std::pow((display - minDisplay) / (displayMax - minDisplay), 1.0 / gamma));
    }
}

}  // namespace

std::unique_ptr<TmState> tmCreate(double gamma)
{
    std::unique_ptr<TmState> state(new (std::nothrow) TmState);
    if (!state)
        return nullptr;
    state->displayGamma = UsableGamma(gamma) ? gamma : 2.2;
    for (int i = 0; i < 3; ++i)
        state->chromaDivisors[i] = int(256.0 * std::pow(double(state->lumWeights[i]), 1.0 / state->displayGamma));
    return state;
}

int tmReportError(const char* routine, TmState* state, int code)
{
    if (state) {
        state->lastFunction = routine;
        state->lastError = code;
    }
    std::fprintf(stderr, "%s: %s!\n", routine, ErrorText(code));
    return code;
}

int ClipToGamut(float colour[3], double brightness, const float lower[3], const float upper[3])
{
    const double lowerMean = (double(lower[0]) + lower[1] + lower[2]) / 3.0;
    if (brightness < lowerMean) {
        std::copy(lower, lower + 3, colour);
        return 1;
    }
    if (!(colour[0] < lower[0] || colour[1] < lower[1] || colour[2] < lower[2]))
        return 0;  // nothing to pull: the usual case, decided before any division
    const double upperMean = (double(upper[0]) + upper[1] + upper[2]) / 3.0;
    const double f = (brightness - lowerMean) / (upperMean - lowerMean);
    double grey[3];
    for (int i = 0; i < 3; ++i)
        grey[i] = (1.0 - f) * lower[i] + f * upper[i];
    double t = 1.0;
    int clipped = 0;
    for (int i = 0; i < 3; ++i) {
        if (colour[i] < lower[i]) {
            t = std::min(t, (lower[i] + 0.0001 - grey[i]) / (colour[i] - grey[i]));
            clipped = 1;
        }
    }
    if (clipped)
        for (int i = 0; i < 3; ++i)
            colour[i] = float((1.0 - t) * grey[i] + t * colour[i]);
    return clipped;
}

int tmCvColors(TmState* state, std::int16_t* brightness, std::uint8_t* chroma, const float* scan, int count)
{
    static const char routine[] = "tmCvColors";
    if (!state)
        return tmReportError(routine, nullptr, kTmInvalidMapping);
    if (!brightness || !scan || count < 0)
        return tmReportError(routine, state, kTmIllegalArgument);
    ConvertScan(*state, ReadFrom(scan), count, brightness, chroma);
    return kTmNoError;
}

int tmAddHisto(TmState* state, const std::int16_t* brightness, int count, int weight)
{
    static const char routine[] = "tmAddHisto";
    if (!state)
        return tmReportError(routine, nullptr, kTmInvalidMapping);
    if (count < 0 || (count > 0 && !brightness))
        return tmReportError(routine, state, kTmIllegalArgument);

    int low = INT16_MAX;
    int high = INT16_MIN;
    ForEachPulseBand(0, count, 1, [&](int first, int end) {
        int bandLow = low, bandHigh = high;
#pragma omp parallel for reduction(min : bandLow) reduction(max : bandHigh) schedule(static)
        for (int i = first; i < end; ++i) {
            const int b = brightness[i];
            if (b >= kTmMinBrightness) {
                bandLow = std::min(bandLow, b);
                bandHigh = std::max(bandHigh, b);
            }
        }
        low = bandLow;
        high = bandHigh;
    });
    if (high < low)  // nothing countable: the histogram stays as it is
        return kTmNoError;
    const bool hadHistogram = !state->histBins.empty();
    const int oldFirstBin = TmBin(state->histLow);
    if (hadHistogram) {
        low = std::min(low, int(state->histLow));
        high = std::max(high, int(state->histHigh));
    }
    const std::size_t binCount = std::size_t(TmBin(high) - TmBin(low) + 1);
    if (binCount > state->histBins.size()) {
        try {
            std::vector<std::int64_t> widened(binCount, 0);
            if (hadHistogram)
                std::copy(state->histBins.begin(), state->histBins.end(), widened.begin() + (oldFirstBin - TmBin(low)));
            state->histBins.swap(widened);
        } catch (const std::bad_alloc&) {
            return tmReportError(routine, state, kTmOutOfMemory);
        }
    }
    state->histLow = std::int16_t(low);
    state->histHigh = std::int16_t(high);
    if (weight == 0)
        return kTmNoError;

    // Integer counts: per-thread histograms summed in any order give the same bins.
    const int firstBin = TmBin(low);
    std::vector<std::int64_t>& bins = state->histBins;
    ForEachPulseBand(0, count, 1, [&](int first, int end) {
#pragma omp parallel
        {
            std::vector<std::int64_t> local(binCount, 0);
#pragma omp for schedule(static) nowait
            for (int i = first; i < end; ++i)
                if (brightness[i] >= kTmMinBrightness)
                    local[TmBin(brightness[i]) - firstBin] += weight;
#pragma omp critical
            for (std::size_t k = 0; k < binCount; ++k)
                bins[k] += local[k];
        }
    });
    return kTmNoError;
}

bool tmAllocLumMap(TmState* state)
{
    if (!state)
        return false;
    const long length = long(state->histHigh) - state->histLow + 1;
    if (long(state->brightnessMap.size()) != length)
        state->brightnessMap.clear();
    state->mapLow = state->histLow;
    state->mapHigh = state->histHigh;
    if (state->mapHigh < state->mapLow)
        return false;
    if (state->brightnessMap.empty()) {
        try {
            state->brightnessMap.assign(std::size_t(length), 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    return !state->brightnessMap.empty();
}

int tmFixedMapping(TmState* state, double scale, double gamma)
{
    static const char routine[] = "tmFixedMapping";
    if (!state)
        return tmReportError(routine, nullptr, kTmInvalidMapping);
    if (!tmAllocLumMap(state))
        return tmReportError(routine, state, kTmOutOfMemory);
    if (!(scale > 0.0))
        scale = 1.0;
    if (!UsableGamma(gamma))
        gamma = state->displayGamma;
    const double offset = std::log(scale / state->inputScale);
    for (std::size_t i = 0; i < state->brightnessMap.size(); ++i)
        state->brightnessMap[i] =
            MapEntry(256.0 * std::exp((offset + double(state->mapLow + int(i)) / kTmBrightnessScale) / gamma));
    return kTmNoError;
}

int tmComputeMapping(TmState* state, double gamma, double displayRange, double displayMax)
{
    static const char routine[] = "tmComputeMapping";
    if (!state || state->histBins.empty())
        return tmReportError(routine, state, kTmInvalidMapping);
    if (!(displayRange >= 2.0))
        displayRange = kDefaultDisplayRange;
    if (!(displayMax >= 1.0))
        displayMax = kDefaultDisplayMax;
    if (!UsableGamma(gamma))
        gamma = state->displayGamma;

    std::int64_t total = 0;
    for (const std::int64_t bin : state->histBins)
        total += bin;
    const auto threshold = std::int64_t(double(total) * 0.005 + 0.5);
    if (threshold < 4)
        return tmReportError(routine, state, kTmCannotCompute);
    if (!tmAllocLumMap(state))
        return tmReportError(routine, state, kTmOutOfMemory);

    // A single brightness value has no spread to equalise: the linear map, as for any flat
    // picture, keeps the result defined.
    bool shaped = state->mapHigh > state->mapLow;
    if (shaped) {
        try {
            std::vector<std::int64_t> bins(state->histBins);
            std::vector<float> cum(bins.size() + 2, 1.0f);
            shaped = ClipHistogram(bins, cum, total, threshold, double(state->histHigh - state->histLow), std::log(displayRange));
            if (shaped)
                FillHistogramMap(*state, cum, gamma, displayRange, displayMax);
        } catch (const std::bad_alloc&) {
            return tmReportError(routine, state, kTmOutOfMemory);
        }
    }
    if (shaped)
        return kTmNoError;
    return tmFixedMapping(state, LinearMapScale(*state, displayRange, displayMax), gamma);
}

int tmMapPixels(TmState* state, std::uint8_t* out, const std::int16_t* brightness, const std::uint8_t* chroma, int count)
{
    static const char routine[] = "tmMapPixels";
    if (!state || state->brightnessMap.empty())
        return tmReportError(routine, state, kTmInvalidMapping);
    if (!out || !brightness || count < 0)
        return tmReportError(routine, state, kTmIllegalArgument);
    const TmState& s = *state;
    const int low = s.mapLow;
    const int high = s.mapHigh;
    ParallelForWithPulse(0, count, 1, [&](int i) {
        const int b = brightness[i];
        const int m = b < low ? 0 : s.brightnessMap[std::size_t(std::min(b, high) - low)];
        if (chroma) {
            for (int c = 0; c < 3; ++c) {
                const int v = m * chroma[3 * std::size_t(i) + c] / s.chromaDivisors[c];
                out[3 * std::size_t(i) + c] = std::uint8_t(v >= 256 ? 255 : v);
            }
        } else {
            out[i] = std::uint8_t(std::min(m, 255));
        }
    });
    return kTmNoError;
}

int tmToneMapScan(const float* scan, int count, std::uint8_t* out)
{
    return tmToneMapScan(scan, count, out, nullptr);
}

int tmToneMapScan(const float* scan, int count, std::uint8_t* out, const TmStepObserver& onStep)
{
    if (count > 0 && !scan)
        return tmReportError("tmCvColors", nullptr, kTmIllegalArgument);
    return tmToneMapScan(ReadFrom(scan), count, out, onStep);
}

int tmToneMapScan(const TmScanReader& read, int count, std::uint8_t* out, const TmStepObserver& onStep)
{
    if (count < 0 || (count > 0 && (!read || !out)))
        return tmReportError("tmCvColors", nullptr, kTmIllegalArgument);
    if (count == 0)
        return kTmNoError;
    const auto reached = [&onStep](TmStep step) {
        if (onStep)
            onStep(step);
    };
    const std::size_t bytes = 3 * static_cast<std::size_t>(count);
    // Anything that ends before the pixels are mapped leaves a black picture.
    const auto black = [out, bytes](int error) {
        std::memset(out, 0, bytes);
        return error;
    };
    const double gamma = double(2.2f);
    std::unique_ptr<TmState> state = tmCreate(gamma);
    if (!state)
        return black(kTmOutOfMemory);
    reached(TmStep::Created);
    // Every entry is written by the conversion: no need to clear them first.
    const std::unique_ptr<std::int16_t[]> brightness(new std::int16_t[static_cast<std::size_t>(count)]);
    const std::unique_ptr<std::uint8_t[]> chroma(new std::uint8_t[bytes]);
    AdviseHugePages(brightness.get(), static_cast<std::size_t>(count) * sizeof(std::int16_t));
    AdviseHugePages(chroma.get(), bytes);
    ConvertScan(*state, read, count, brightness.get(), chroma.get());
    reached(TmStep::ColorsConverted);
    int error = tmAddHisto(state.get(), brightness.get(), count, 1);
    reached(TmStep::HistogramAdded);
    if (error != kTmNoError || state->histBins.empty())  // no countable pixel: black
        return black(error);
    error = tmComputeMapping(state.get(), gamma, 0.0, 0.0);
    if (error == kTmCannotCompute)  // too few pixels for a histogram map
        error = tmFixedMapping(state.get(), LinearMapScale(*state, kDefaultDisplayRange, kDefaultDisplayMax), gamma);
    reached(TmStep::MappingComputed);
    if (error != kTmNoError)
        return black(error);
    error = tmMapPixels(state.get(), out, brightness.get(), chroma.get(), count);
    reached(TmStep::PixelsMapped);
    return error;
}
