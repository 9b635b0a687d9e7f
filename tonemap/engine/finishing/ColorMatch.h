#pragma once
// Colour matching: pulls the colours of an 8-bit RGB picture toward a reference given by its
// per-channel cumulative histograms, keeping each pixel's own luminance and taking the
// chroma of the histogram-matched colour.

#include <cstdint>

class CBitmapImage;

// In place, computed in double and truncated toward zero; not clamped.
void RgbToYCbCr(int& r, int& g, int& b);
// In place, computed in double, truncated toward zero, then clamped to 0..255.
void YCbCrToRgb(int& y, int& cb, int& cr);

// Cumulative histograms of a packed RGB buffer: cdf[i] = share of pixels whose channel is at
// most i. Nothing for a null or empty buffer.
void ComputeBufferCdfs(const std::uint8_t* rgb, int width, int height, double* cdfR, double* cdfG, double* cdfB);

// The same for a 24-bit picture; nothing when it has no pixels or another depth.
void ComputeChannelCdfs(const CBitmapImage& image, double* cdfR, double* cdfG, double* cdfB);

// Size of a reference or batch thumbnail: width 120 and the height that keeps the aspect,
// or height 76 and the matching width when that would be taller; each side at least 1.
struct ThumbnailSize {
    int width;
    int height;
};
ThumbnailSize FitThumbnailSize(int width, int height);

// For every i the k whose reference entry is closest to source[i], searching on from the
// previous answer (so the table never decreases); the lowest k wins ties.
void BuildMatchLut(const double* source, const double* reference, std::uint8_t* lut);

struct GreyFilterWeights {
    float r = 0.3f;
    float g = 0.59f;
    float b = 0.11f;
};

class CColorMatch {
public:
    CColorMatch();

    void ResetMatchLuts();
    // Matches the buffer in place with the blend amount (0..1); returns 0 and touches nothing
    // when amount <= 0, else 1. greyFilter 1..11 turns the matched colour into the B/W or
    // sepia grey of that filter (pass 0 when matching is off or the filter has none).
    int Apply(std::uint8_t* rgb, int width, int height, float amount, int greyFilter, const GreyFilterWeights& weights);

    // Reference cumulative histograms R, G, B; zero until a reference is loaded.
    double m_matchCdf[3][256];
    // Matching tables R, G, B, rebuilt by every Apply.
    std::uint8_t m_matchLut[3][256];
};
