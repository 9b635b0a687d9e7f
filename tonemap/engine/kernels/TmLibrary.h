#pragma once
// Histogram tone mapping of float RGB scans to 8-bit display RGB: the log-brightness
// histogram, clipped at a ceiling so that no brightness range gains contrast it lacks in the
// scene, becomes the brightness-to-display map through its cumulative distribution. Colour
// travels separately as 8-bit chroma. Every routine returns 0 or an error code and prints
// "<routine>: <message>!" on standard error.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

enum TmError : int {
    kTmNoError = 0,
    kTmOutOfMemory = 1,
    kTmIllegalArgument = 2,
    kTmInvalidMapping = 3,
    kTmCannotCompute = 4,
};

// Brightness units: b = round(128 ln L). Values below kTmMinBrightness are never counted.
inline constexpr int kTmBrightnessScale = 128;
inline constexpr std::int16_t kTmMinBrightness = -2048;
inline constexpr std::int16_t kTmNoBrightness = -2049;

struct TmState {
    double displayGamma = 2.2;
    float lumWeights[3] = {0.26507413f, 0.67011464f, 0.06481124f};
    int chromaDivisors[3] = {0, 0, 0};  // turn chroma back into channel values
    double inputScale = 179.0;
    // Brightness range added to the histogram; low above high while it is empty.
    std::int16_t histLow = 10;
    std::int16_t histHigh = -10;
    std::vector<std::int64_t> histBins;  // bins of 8 brightness units, histLow's bin first
    std::int16_t mapLow = 10;
    std::int16_t mapHigh = -10;
    std::vector<std::uint16_t> brightnessMap;  // display value x 256 per brightness mapLow..mapHigh
    const char* lastFunction = "NoErr";
    int lastError = kTmNoError;
};

// Histogram bin of a counted brightness.
inline int TmBin(int brightness)
{
    return (brightness + 2048) / 8;
}

// A new state; a gamma below 0.75 becomes 2.2. Null when memory runs out.
std::unique_ptr<TmState> tmCreate(double gamma);

// Converts count RGB triples to brightness values and, when chroma is given, 3 chroma bytes each.
int tmCvColors(TmState* state, std::int16_t* brightness, std::uint8_t* chroma, const float* scan, int count);

// Adds brightness values with the given weight to the histogram (widening its range).
int tmAddHisto(TmState* state, const std::int16_t* brightness, int count, int weight);

// Builds the map from the histogram; kTmCannotCompute (and no map) below 700 counted pixels.
int tmComputeMapping(TmState* state, double gamma, double displayRange, double displayMax);

// Builds a linear map over the histogram's range: display = (scale x input)^(1/gamma).
int tmFixedMapping(TmState* state, double scale, double gamma);

// (Re)sizes the map for the histogram's range; false when there is no range.
bool tmAllocLumMap(TmState* state);

// Writes 3 display bytes per pixel (with chroma) or 1 (without).
int tmMapPixels(TmState* state, std::uint8_t* out, const std::int16_t* brightness, const std::uint8_t* chroma,
                int count);

// Records the error in the state (when given) and prints it; returns the code.
int tmReportError(const char* routine, TmState* state, int code);

// Pulls a colour toward grey until no channel lies below its lower bound; 1 when it changed it.
int ClipToGamut(float colour[3], double brightness, const float lower[3], const float upper[3]);

// The steps of the fixed call sequence, reported to an observer as each one finishes.
enum class TmStep { Created, ColorsConverted, HistogramAdded, MappingComputed, PixelsMapped };
using TmStepObserver = std::function<void(TmStep)>;

// Hands out the float RGB triples of pixels first .. first + count - 1: a pointer into a scan
// the caller holds, or buffer (room for count triples) filled. Called from several threads
// at once for disjoint ranges, so a source never has to exist as one whole-picture scan.
using TmScanReader = std::function<const float*(std::size_t first, int count, float* buffer)>;

// The call sequence every user runs on a scan of count RGB triples, writing 3 bytes a pixel.
// Where the histogram gives no map (fewer than 700 counted pixels) the library's linear map
// is used instead; a scan with no countable pixel comes out black.
int tmToneMapScan(const float* scan, int count, std::uint8_t* out);
int tmToneMapScan(const float* scan, int count, std::uint8_t* out, const TmStepObserver& onStep);
// The same sequence reading the scan in pieces.
int tmToneMapScan(const TmScanReader& read, int count, std::uint8_t* out, const TmStepObserver& onStep = nullptr);
