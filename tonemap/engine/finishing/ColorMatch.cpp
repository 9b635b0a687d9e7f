/*
 * Converts colours between RGB and a YCbCr with chroma centred on 127.5, builds per-channel
 * cumulative histograms, and turns them into lookup tables that carry one histogram onto another.
 * CColorMatch::Apply rebuilds its tables on every call from the buffer's own histograms against
 * m_matchCdf, which has to be filled from a reference first. Each pixel then keeps its own
 * luminance, takes the chroma of its table-mapped colour and blends the result with the original
 * by the amount. An optional grey filter is applied last. Thumbnail sizing for references is also
 * worked out here.
 */
#include "tonemap/engine/finishing/ColorMatch.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "image/BitmapImage.h"

void RgbToYCbCr(int& r, int& g, int& b)
{
    const double rd = r, gd = g, bd = b;
    const double y = 0.2989 * rd + 0.5866 * gd + 0.1145 * bd;
    const double cb = 0.5 * bd - (0.33126 * gd + 0.16874 * rd) + 127.5;
    const double cr = 0.5 * rd - 0.41869 * gd - 0.08131 * bd + 127.5;
    r = int(y);
    g = int(cb);
    b = int(cr);
}

namespace {
int ClampByte(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}
}  // namespace

void YCbCrToRgb(int& y, int& cb, int& cr)
{
    const double yd = y, cbd = cb - 127.5, crd = cr - 127.5;
    const int r = int(yd + 1.4022 * crd);
    const int g = int(yd - 0.34414 * cbd - 0.71414 * crd);
    const int b = int(yd + 1.772 * cbd);
    y = ClampByte(r);
    cb = ClampByte(g);
    cr = ClampByte(b);
}

// One pass counts all three channels. With 100 pixels, 30 of red 0 and 70 of red 255, cdfR[0] is
// 0.3, entries 1 to 254 stay 0.3 and cdfR[255] is 1.0.
void ComputeBufferCdfs(const std::uint8_t* rgb, int width, int height, double* cdfR, double* cdfG, double* cdfB)
{
    if (!rgb || width <= 0 || height <= 0)
        return;
    std::uint64_t counts[3][256] = {};
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    for (std::size_t i = 0; i < pixels; ++i) {
        ++counts[0][rgb[3 * i]];
        ++counts[1][rgb[3 * i + 1]];
        ++counts[2][rgb[3 * i + 2]];
    }
    double* cdfs[3] = {cdfR, cdfG, cdfB};
    for (int c = 0; c < 3; ++c) {
        std::uint64_t total = 0;
        for (int i = 0; i < 256; ++i)
            total += counts[c][i];
        // Shares are taken of the channel's own count, so the last entry is 1 up to rounding.
        const double factor = total ? 1.0 / double(total) : 0.0;
        double running = 0.0;
        for (int i = 0; i < 256; ++i) {
            running += double(counts[c][i]) * factor;
            cdfs[c][i] = running;
        }
    }
}

void ComputeChannelCdfs(const CBitmapImage& image, double* cdfR, double* cdfG, double* cdfB)
{
    if (!image.HasPixels() || image.GetBits() != 24)
        return;
    ComputeBufferCdfs(image.GetPixels(), image.GetWidth(), image.GetHeight(), cdfR, cdfG, cdfB);
}

// A 4000 by 3000 picture has ratio 0.75, so 120 wide gives 90 high, which is over 76; the size
// becomes int(76 / 0.75) = 101 by 76. A 3000 by 1000 picture stays at 120 by 40.
ThumbnailSize FitThumbnailSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {0, 0};
    const double ratio = double(height) / double(width);
    ThumbnailSize size{120, int(ratio * 120.0)};
    if (size.height > 76)
        size = {int(76.0 / ratio), 76};
    // A very wide or very tall picture still gets a visible thumbnail.
    size.width = size.width < 1 ? 1 : size.width;
    size.height = size.height < 1 ? 1 : size.height;
    return size;
}

void BuildMatchLut(const double* source, const double* reference, std::uint8_t* lut)
{
    int answer = 0;
    for (int i = 0; i < 256; ++i) {
        const int first = answer;
        // Cumulative values lie in 0..1, so every distance is below 2 and the first k searched
        // always becomes the answer.
        double best = 2.0;
        for (int k = first; k < 256; ++k) {
            const double d = std::fabs(source[i] - reference[k]);
            // Strict comparison keeps the lower k when two distances are equal.
            if (d < best) {
                best = d;
                answer = k;
            }
        }
        lut[i] = std::uint8_t(answer);
    }
}

CColorMatch::CColorMatch()
{
    std::memset(m_matchCdf, 0, sizeof m_matchCdf);
    ResetMatchLuts();
}

void CColorMatch::ResetMatchLuts()
{
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            m_matchLut[c][i] = std::uint8_t(i);
}

namespace {

// The grey of the B/W and sepia filters on integer colours (applied after matching).
void ApplyMatchedGrey(int& r, int& g, int& b, int filter, const GreyFilterWeights& w)
{
    // Filters 1, 5, 8 and 9 use this weighted mix as it is. Filters 2, 6 and 10 subtract half of
    // the blue's excess over red and green. Filters 3, 7 and 11 subtract 1.6 times the blue's
    // excess over the red-green mean.
    const float mixed = w.r * float(r) + w.g * float(g) + w.b * float(b) + 0.001f;
    float v = mixed;
    switch (filter) {
    case 1: case 5: case 8: case 9:
        break;
    case 2: case 6: case 10:
        v = mixed - float((b - g) + (b - r)) * 0.5f;
        break;
    case 3: case 7: case 11: {
        const int m = (r + g) / 2;
        const int t = int(float(b - m) * 1.6f);
        v = mixed - float(t);
        break;
    }
    default:
        // Any other filter number, 0 included, leaves the blended colour as it is.
        return;
    }
    if (v < 0.0f)
        v = 0.0f;
    const int grey = int(v);
    r = g = b = grey;
    // Filters 8 to 11 tint the grey: red 30 above it and blue 30 below it, each kept within
    // 0..255.
    if (filter >= 8) {
        r = grey + 30 > 255 ? 255 : grey + 30;
        b = grey - 30 < 0 ? 0 : grey - 30;
    }
}

}  // namespace

int CColorMatch::Apply(std::uint8_t* rgb, int width, int height, float amount, int greyFilter,
                       const GreyFilterWeights& weights)
{
    // Written as a negation so a NaN amount also returns 0 without touching the buffer.
    if (!(amount > 0.0f))
        return 0;
    if (!rgb || width <= 0 || height <= 0)
        return 1;
    // The tables are built before the parallel loop, and the loop only reads them.
    ResetMatchLuts();
    double cdf[3][256];
    ComputeBufferCdfs(rgb, width, height, cdf[0], cdf[1], cdf[2]);
    for (int c = 0; c < 3; ++c)
        BuildMatchLut(cdf[c], m_matchCdf[c], m_matchLut[c]);

    const float keep = 1.0f - amount;
    const std::size_t rowBytes = std::size_t(width) * 3;
#pragma omp parallel for schedule(dynamic, 16)
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = rgb + std::size_t(y) * rowBytes;
        for (int x = 0; x < width; ++x, p += 3) {
            int Y = p[0], cb = p[1], cr = p[2];
            // The pixel supplies only its luminance, and the mapped colour below supplies only its
            // two chroma values.
            RgbToYCbCr(Y, cb, cr);
            int mY = m_matchLut[0][p[0]], mCb = m_matchLut[1][p[1]], mCr = m_matchLut[2][p[2]];
            RgbToYCbCr(mY, mCb, mCr);
            int r1 = Y, g1 = mCb, b1 = mCr;
            YCbCrToRgb(r1, g1, b1);
            int r2 = int(keep * float(p[0]) + amount * float(r1));
            int g2 = int(keep * float(p[1]) + amount * float(g1));
            int b2 = int(keep * float(p[2]) + amount * float(b1));
            ApplyMatchedGrey(r2, g2, b2, greyFilter, weights);
            // The blend and the grey can leave 0..255, so each channel is clamped here.
            p[0] = std::uint8_t(ClampByte(r2));
            p[1] = std::uint8_t(ClampByte(g2));
            p[2] = std::uint8_t(ClampByte(b2));
        }
    }
    return 1;
}
