#pragma once
// The in-memory HDR image: width x height RGBE pixels (R, G, B mantissas and a shared
// exponent, 4 bytes a pixel, row-major, top row first), the exposure and gamma of a
// Radiance header, write options, and the display range and histogram of its display mapping.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/PixelBuffer.h"
#include "platform/base/SafeFileWriter.h"

struct RadianceHeader {
    int width = 0;
    int height = 0;
    int flags = 0;  // bit 0: gamma given, bit 1: exposure given
    float gamma = 2.2f;
    float exposure = 1.0f;
};

enum RadianceHeaderFlags : int { RADIANCE_GAMMA_GIVEN = 1, RADIANCE_EXPOSURE_GIVEN = 2 };

float Clamp(float value, float low, float high);

// Exposure merge inputs (image/SourceExposure.h).
struct SourceExposure;
using SourceExposureList = std::vector<std::unique_ptr<SourceExposure>>;
class IProgressHost;

class CHdrImage {
public:
    CHdrImage();
    virtual ~CHdrImage();
    CHdrImage(const CHdrImage&) = delete;
    CHdrImage& operator=(const CHdrImage&) = delete;

    bool HasData() const { return bool(m_pData); }
    std::uint8_t* GetData() { return m_pData.get(); }
    const std::uint8_t* GetData() const { return m_pData.get(); }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    std::size_t GetPixelCount() const { return std::size_t(m_nWidth) * std::size_t(m_nHeight); }

    float GetExposure() const { return m_fExposure; }
    float GetGamma() const { return m_fGamma; }
    void SetExposure(float exposure) { m_fExposure = exposure; }
    void SetGamma(float gamma) { m_fGamma = gamma; }
    // 2^(e - 136), computed in single precision and kept as double.
    double DecodeScale(int exponent) const { return m_decodeTable[exponent]; }
    const double* GetDecodeTable() const { return m_decodeTable; }

    void Clear();
    void CopyFrom(const CHdrImage& source);
    void CropFrom(const CHdrImage& source, int width, int height, int x, int y);
    void WrapWiden(int columns);
    std::unique_ptr<std::uint16_t[]> ToRgb48() const;
    void FromRgb48(const std::uint16_t* rgb, int width, int height);

    // Takes ownership of a width x height RGBE buffer, replacing the pixels.
    void AdoptPixels(PixelBuffer pixels, int width, int height);
    // Hands the pixels over, leaving the image empty.
    PixelBuffer ReleasePixels();

    // Both readers return 0 on success and KIT_ERR_MEMORY when memory ran out (after saying so);
    // any other non-zero value is a file that cannot be read.
    // Radiance files (".hdr", ".hdri").
    int ReadRadiance(const std::string& path);
    static int ReadRadianceHeader(RadianceHeader& header, std::FILE* file);
    static int ReadRadiancePixels(std::FILE* file, std::uint8_t* destination, int width, int height);
    int WriteRadiance(const std::string& path) const;
    // The writers note a failed write against the file's name (see FileFailure.h).
    static int WriteRadiancePixels(CSafeFileWriter& file, const std::uint8_t* pixels, bool runLength, int width,
                                   int height);
    static int WriteRleChannel(CSafeFileWriter& file, const std::uint8_t* bytes, int count);

    // Compressed files (".krv"): an RGBA PNG carrying the RGBE bytes.
    int ReadKrv(const std::string& path);
    bool WriteKrv(const std::string& path, LinkRule links = LinkRule::kFollow) const;

    // Exposure merge (HdrImageMerge.cpp). Weighting type: 0 triangle, 1 Gaussian, 2 custom
    // curve; response kind: 0 normal camera, 1 linear, 2 custom curve. A curve shorter than
    // the level count (256, or 65536 with any 16-bit source) counts as none. Returns 1 when
    // the image was rebuilt, 0 when nothing was done (no sources, a bad source, cancel).
    int MergeExposures(const SourceExposureList* sources, IProgressHost* progress, int weightingType,
                       const std::vector<float>* weightingCurve, int responseKind,
                       const std::vector<float>* responseCurve);
    // Writes the already allocated pixels from the sources with the given tables of levels
    // entries; returns the number of channel fallbacks taken, or -1 when the host's Cancel
    // stopped it (the pixels are then partly written).
    int MergeWeighted(const SourceExposureList& sources, const float* responseR, const float* responseG,
                      const float* responseB, const float* weights, int levels, IProgressHost* progress);

    // ---- Display conversions and histogram (HdrImageDisplay.cpp) ----
    // The display range (minimum, maximum) maps onto bytes 0..255: byte =
    // trunc((v - minimum) / step) limited to 0..255, step = (maximum - minimum) / 255.
    // Conversions write nothing when the output size differs from the image's.

    // Display range and histogram of (1 - exp(-exposure * G))^(1 / gamma) over every
    // step-th pixel's green value.
    void ComputeHistogram(int bins, int step);
    // The step of the display range's histogram: about 5000 samples whatever the size.
    int DisplayHistogramStep() const { return int(std::max<std::size_t>(1, GetPixelCount() / 5000)); }
    void FillHistogram(int bins, int step, float minimum, float maximum);
    // The largest bin, -1 without bins.
    float GetHistogramMax() const;
    // The histogram scaled so that its largest bin is 255; bytes without a bin are 0.
    void GetHistogramBytes(std::uint8_t out[256]) const;
    const std::vector<float>& GetHistogram() const { return m_histogram; }
    float GetDisplayMinimum() const { return m_fDisplayMin; }
    float GetDisplayMaximum() const { return m_fDisplayMax; }
    void SetDisplayRange(float minimum, float maximum)
    {
        m_fDisplayMin = minimum;
        m_fDisplayMax = maximum;
    }

    // value^(1 / gamma) over the display range; stretch s widens the range above the maximum
    // by s times its width (s > 0 darkens). The bitmap gets B, G, R in the first three bytes of
    // each 4-byte pixel, bottom row first; the packed RGB output is top row first.
    void ToDisplayDib(std::uint8_t* bits, int width, int height, float stretch);
    void ToDisplayRgb(std::uint8_t* out, int width, int height, float stretch);
    // (1 - exp(-k * v))^(1 / g) over the range of the pixels' mantissa means, with every
    // pixel raised by a curve (128 = unchanged) read at its mean; sets the display range.
    void ToDisplayExponential(std::uint8_t* out, int width, int height, float k, float g, const std::uint8_t* curve);
    // Thumbnail: output pixel (j, i) shows image pixel (j * step, i * step); the display
    // range is the thumbnail's own.
    void ToPreviewRgb8(std::uint8_t* out, int width, int height, int step) const;

    // ---- Resizing (HdrImageResize.cpp) ----
    // This image becomes the source resampled to width x height by the two-pass triangle filter.
    void ResampleFrom(const CHdrImage& source, int width, int height);
    // Resizes in place, bicubic or by the two-pass triangle filter.
    void Resize(int width, int height, bool bicubic);

private:
    bool m_bUseHeaderValues = true;
    float m_fExposure = 1.0f;
    float m_fGamma = 2.2f;
    bool m_bWriteRunLength = true;
    bool m_bWriteExposureGamma = false;
    float m_fWriteExposure = 1.0f;
    float m_fWriteGamma = 2.2f;

    PixelBuffer m_pData;
    int m_nWidth = 0;
    int m_nHeight = 0;
    double m_decodeTable[256];

    // Display mapping state, filled by the display conversions.
    std::vector<float> m_histogram;
    int m_nBins = 0;
    int m_nSampleStep = 0;
    float m_fDisplayMin = 0.0f;
    float m_fDisplayMax = 0.0f;

    // The source's header and write settings; with its display range too (never the histogram).
    void CopySettingsFrom(const CHdrImage& source);
    void CopySettingsAndRangeFrom(const CHdrImage& source);
    // Frees the pixels; the size stays.
    void FreePixels();
};
