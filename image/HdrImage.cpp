/*
 * Manages the RGBE pixel buffer of an HDR image: cropping, wrap-widening, copying and conversion
 * to and from 16-bit RGB. Each operation fills a new buffer first and hands it to AdoptPixels,
 * which frees the old one and sets the size, zeroing the size when given no buffer. The exponent
 * table built by the constructor gives ToRgb48 each pixel's channel scale. Failed crop or widen
 * allocations are reported and change nothing.
 */
#include "image/HdrImage.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "image/Rgbe.h"
#include "platform/base/BandedRelease.h"
#include "platform/base/MessageBox.h"

// A NaN value fails both comparisons and comes back unchanged.
float Clamp(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}

namespace {
PixelBuffer TryAllocatePixels(std::size_t pixelCount)
{
    return AllocatePixelBuffer(pixelCount * 4);
}
}  // namespace

CHdrImage::CHdrImage()
{
    // Each image builds its own decode table for all 256 exponents, once, at construction.
    for (int e = 0; e < 256; ++e)
        m_decodeTable[e] = double(RgbeExponentScale(e));
}

CHdrImage::~CHdrImage() = default;

void CHdrImage::Clear()
{
    FreePixels();
    m_nWidth = 0;
    m_nHeight = 0;
}

void CHdrImage::FreePixels()
{
    // A big picture's pages take a while to go back: in bands where a window waits.
    if (m_pData)
        ReturnPagesInBands(m_pData.get(), GetPixelCount() * 4);
    m_pData.reset();
}

void CHdrImage::AdoptPixels(PixelBuffer pixels, int width, int height)
{
    FreePixels();
    m_pData = std::move(pixels);
    // A null buffer leaves the image at 0 x 0, so HasData and the size always agree.
    m_nWidth = m_pData ? width : 0;
    m_nHeight = m_pData ? height : 0;
}

PixelBuffer CHdrImage::ReleasePixels()
{
    // The size is zeroed before the buffer moves out, so the image reads as empty afterwards.
    m_nWidth = m_nHeight = 0;
    return std::move(m_pData);
}

void CHdrImage::CopyFrom(const CHdrImage& source)
{
    // Copying from itself or from an empty image leaves this image untouched; the display range
    // and histogram are not copied.
    if (!source.HasData() || &source == this)
        return;
    const std::size_t bytes = source.GetPixelCount() * 4;
    PixelBuffer copy = NewPixelBuffer(bytes);
    std::memcpy(copy.get(), source.m_pData.get(), bytes);
    AdoptPixels(std::move(copy), source.m_nWidth, source.m_nHeight);
    CopySettingsFrom(source);
}

void CHdrImage::CopySettingsFrom(const CHdrImage& source)
{
    m_bUseHeaderValues = source.m_bUseHeaderValues;
    m_fExposure = source.m_fExposure;
    m_fGamma = source.m_fGamma;
    m_bWriteRunLength = source.m_bWriteRunLength;
    m_bWriteExposureGamma = source.m_bWriteExposureGamma;
    m_fWriteExposure = source.m_fWriteExposure;
    m_fWriteGamma = source.m_fWriteGamma;
}

void CHdrImage::CopySettingsAndRangeFrom(const CHdrImage& source)
{
    if (&source == this)
        return;
    CopySettingsFrom(source);
    m_fDisplayMin = source.m_fDisplayMin;
    m_fDisplayMax = source.m_fDisplayMax;
}

void CHdrImage::CropFrom(const CHdrImage& source, int width, int height, int x, int y)
{
    if (!source.HasData() || width <= 0 || height <= 0)
        return;
    auto pixels = TryAllocatePixels(std::size_t(width) * std::size_t(height));
    if (!pixels) {
        AfxMessageBox("Memory allocation error!");
        return;
    }
    const int sw = source.m_nWidth, sh = source.m_nHeight;
    // Columns [x0, x1) of the crop lie inside the source.
    const int x0 = std::clamp(-x, 0, width);
    const int x1 = std::clamp(sw - x, x0, width);
#pragma omp parallel for schedule(static)
    for (int i = 0; i < height; ++i) {
        std::uint8_t* row = pixels.get() + std::size_t(i) * width * 4;
        const int sy = y + i;
        if (sy < 0 || sy >= sh) {
            std::memset(row, 0, std::size_t(width) * 4);
            continue;
        }
        std::memset(row, 0, std::size_t(x0) * 4);
        if (x1 > x0)
            std::memcpy(row + std::size_t(x0) * 4, source.m_pData.get() + (std::size_t(sy) * sw + x + x0) * 4,
                        std::size_t(x1 - x0) * 4);
        std::memset(row + std::size_t(x1) * 4, 0, std::size_t(width - x1) * 4);
    }
    // The crop is fully built before AdoptPixels frees the old buffer, so the source may be this
    // image.
    CopySettingsAndRangeFrom(source);
    AdoptPixels(std::move(pixels), width, height);
}

void CHdrImage::WrapWiden(int columns)
{
    const int width = m_nWidth, height = m_nHeight;
    // Requires -width < columns <= width and columns non-zero, so the new width stays positive and
    // at most doubles.
    if (!HasData() || columns == 0 || columns <= -width || columns > width)
        return;
    const int newWidth = width + columns;
    auto pixels = TryAllocatePixels(std::size_t(newWidth) * std::size_t(height));
    if (!pixels) {
        AfxMessageBox("Memory allocation error!");
        return;
    }
    // Example: width 4, columns 2 gives new width 6 and rows ABCD become ABCDAB; columns -1 keeps
    // ABC.
    const std::size_t keep = std::size_t(std::min(width, newWidth)) * 4;
#pragma omp parallel for schedule(static)
    for (int i = 0; i < height; ++i) {
        const std::uint8_t* from = m_pData.get() + std::size_t(i) * width * 4;
        std::uint8_t* to = pixels.get() + std::size_t(i) * newWidth * 4;
        std::memcpy(to, from, keep);
        if (columns > 0)
            std::memcpy(to + keep, from, std::size_t(columns) * 4);
    }
    AdoptPixels(std::move(pixels), newWidth, height);
}

std::unique_ptr<std::uint16_t[]> CHdrImage::ToRgb48() const
{
    const std::size_t count = GetPixelCount();
    // At least one pixel is allocated, so an empty image still returns a buffer.
    std::unique_ptr<std::uint16_t[]> rgb(new std::uint16_t[std::max<std::size_t>(count, 1) * 3]);
    const std::uint8_t* pixels = m_pData.get();
    const int width = m_nWidth;
#pragma omp parallel for schedule(static)
    for (int i = 0; i < m_nHeight; ++i) {
        const std::size_t start = std::size_t(i) * width;
        for (std::size_t p = start; p < start + width; ++p) {
            const std::uint8_t* px = pixels + p * 4;
            // Exponent 0 is black. With the header's scale 2^(e - 136), mantissa 128 and exponent
            // 128 give 0.5, stored as 32767 after truncation; values at or above 1 saturate at
            // 65535.
            const float scale = px[3] ? float(m_decodeTable[px[3]]) : 0.0f;
            for (int c = 0; c < 3; ++c) {
                const float v = float(px[c]) * scale * 65535.0f;
                rgb[p * 3 + c] = v >= 65535.0f ? 65535 : std::uint16_t(v);
            }
        }
    }
    return rgb;
}

void CHdrImage::FromRgb48(const std::uint16_t* rgb, int width, int height)
{
    // A null source or a non-positive side leaves the image unchanged; otherwise rgb must hold
    // width x height triples.
    if (!rgb || width <= 0 || height <= 0)
        return;
    PixelBuffer pixels = NewPixelBuffer(std::size_t(width) * height * 4);
#pragma omp parallel for schedule(static)
    for (int i = 0; i < height; ++i) {
        const std::size_t start = std::size_t(i) * width;
        for (std::size_t p = start; p < start + width; ++p)
            RgbeEncode(rgb[p * 3] / 65535.0f, rgb[p * 3 + 1] / 65535.0f, rgb[p * 3 + 2] / 65535.0f, pixels.get() + p * 4);
    }
    AdoptPixels(std::move(pixels), width, height);
}
