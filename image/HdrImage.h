#pragma once
// The in-memory HDR image: width x height RGBE pixels (R, G, B mantissas and a shared
// exponent, 4 bytes a pixel, row-major, top row first), the exposure and gamma of a
// Radiance header, write options, and the display range and histogram of its display mapping.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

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
    void AdoptPixels(std::unique_ptr<std::uint8_t[]> pixels, int width, int height);

    // Radiance files (".hdr", ".hdri").
    int ReadRadiance(const std::string& path);
    static int ReadRadianceHeader(RadianceHeader& header, std::FILE* file);
    static int ReadRadiancePixels(std::FILE* file, std::uint8_t* destination, int width, int height);
    int WriteRadiance(const std::string& path) const;
    static int WriteRadiancePixels(std::FILE* file, const std::uint8_t* pixels, bool runLength, int width, int height);
    static int WriteRleChannel(std::FILE* file, const std::uint8_t* bytes, int count);

    // Compressed files (".krv"): an RGBA PNG carrying the RGBE bytes.
    int ReadKrv(const std::string& path);
    bool WriteKrv(const std::string& path) const;

    // Exposure merge (HdrImageMerge.cpp). Weighting type: 0 triangle, 1 Gaussian, 2 custom
    // curve; response kind: 0 normal camera, 1 linear, 2 custom curve. A curve shorter than
    // the level count (256, or 65536 with any 16-bit source) counts as none. Returns 1 when
    // the image was rebuilt, 0 when nothing was done (no sources, a bad source, cancel).
    int MergeExposures(const SourceExposureList* sources, IProgressHost* progress, int weightingType,
                       const std::vector<float>* weightingCurve, int responseKind,
                       const std::vector<float>* responseCurve);
    // Writes the already allocated pixels from the sources with the given tables of levels
    // entries; returns the number of channel fallbacks taken.
    int MergeWeighted(const SourceExposureList& sources, const float* responseR, const float* responseG,
                      const float* responseB, const float* weights, int levels, IProgressHost* progress);

private:
    bool m_bUseHeaderValues = true;
    float m_fExposure = 1.0f;
    float m_fGamma = 2.2f;
    bool m_bWriteRunLength = true;
    bool m_bWriteExposureGamma = false;
    float m_fWriteExposure = 1.0f;
    float m_fWriteGamma = 2.2f;

    std::unique_ptr<std::uint8_t[]> m_pData;
    int m_nWidth = 0;
    int m_nHeight = 0;
    double m_decodeTable[256];

    // Display mapping state, filled by the display conversions.
    std::vector<float> m_histogram;
    int m_nBins = 0;
    int m_nSampleStep = 0;
    float m_fDisplayMin = 0.0f;
    float m_fDisplayMax = 0.0f;
};
