/*
 * Holds a 1-, 8- or 24-bit picture in a buffer whose rows are packed with no padding, along with a
 * palette and description fields. Once Create has run inside a call, a failure leaves the image
 * empty. Resize works through a temporary, so a failed resize keeps the picture. Conversions go
 * from 1-bit to 8-bit indexed to 24-bit. Resample picks a resizer by bit depth and mode. Errors
 * return as KIT_ codes, taken from KitGetLastError when a Kit call fails.
 */
#include "image/BitmapImage.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "platform/base/SizeLimits.h"
#include "platform/kit/KitError.h"
#include "platform/kit/draw/KitDraw.h"
#include "platform/kit/draw/KitFill.h"
#include "platform/kit/pixels/KitBitOps.h"
#include "platform/kit/pixels/KitPalette.h"
#include "platform/kit/resize/KitResize.h"

namespace {

bool ValidBits(int bits)
{
    // Create accepts only these depths; AttachPixels does not check the depth.
    return bits == 1 || bits == 8 || bits == 24;
}

// The 24-bit resizer a mode chooses; growing is any side getting larger.
int Resample24(const CBitmapImage& s, CBitmapImage& d, int mode, bool shrinking)
{
    const std::uint8_t* src = s.GetPixels();
    std::uint8_t* dst = d.GetPixels();
    const int sw = s.GetWidth(), sh = s.GetHeight(), dw = d.GetWidth(), dh = d.GetHeight();
    // Row strides are the packed row sizes from GetRowBytes.
    const std::size_t ss = std::size_t(s.GetRowBytes()), ds = std::size_t(d.GetRowBytes());
    // Modes 2 and 3 change resizer with direction. In mode 3, 400x300 to 200x150 takes the area
    // average, while 400x300 to 800x300 takes bicubic. Unknown modes, 0 included, use bilinear.
    switch (mode) {
    case 1:
        return KitResizeBicubic(src, sw, sh, ss, dst, dw, dh, ds, 3);
    case 2:
        return shrinking ? KitResizeBoxAverage(src, sw, sh, ss, dst, dw, dh, ds, 3)
                         : KitResizeBilinear(src, sw, sh, ss, dst, dw, dh, ds, 3);
    case 3:
        return shrinking ? KitResizeAreaAverage(src, sw, sh, ss, dst, dw, dh, ds, 3)
                         : KitResizeBicubic(src, sw, sh, ss, dst, dw, dh, ds, 3);
    case 4:
        return KitResizeNearest(src, sw, sh, ss, dst, dw, dh, ds, 3);
    case 5:
        return KitResizeFiltered(src, sw, sh, ss, dst, dw, dh, ds, 3, KIT_FILTER_LANCZOS3);
    case 6:
        return KitResizeFiltered(src, sw, sh, ss, dst, dw, dh, ds, 3, KIT_FILTER_CATMULL_ROM);
    case 7:
        return KitResizeFiltered(src, sw, sh, ss, dst, dw, dh, ds, 3, KIT_FILTER_MITCHELL);
    default:
        return KitResizeBilinear(src, sw, sh, ss, dst, dw, dh, ds, 3);
    }
}

int Resample8(const CBitmapImage& s, CBitmapImage& d, int mode, bool shrinking)
{
    const std::uint8_t* src = s.GetPixels();
    std::uint8_t* dst = d.GetPixels();
    const int sw = s.GetWidth(), sh = s.GetHeight(), dw = d.GetWidth(), dh = d.GetHeight();
    const std::size_t ss = std::size_t(s.GetRowBytes()), ds = std::size_t(d.GetRowBytes());
    // Indexed pixels keep palette indices: mode 4 copies the nearest pixel, and the other modes
    // use the palette-aware resizers.
    if (mode == 4)
        return KitResizeNearest(src, sw, sh, ss, dst, dw, dh, ds, 1);
    if (mode == 2 && shrinking)
        return KitShrinkIndexed(src, sw, sh, ss, s.GetPalette(), s.GetPaletteCount(), dst, dw, dh, ds);
    return KitResizeIndexed(src, sw, sh, ss, s.GetPalette(), s.GetPaletteCount(), dst, dw, dh, ds);
}

int Resample1(const CBitmapImage& s, CBitmapImage& d, int mode, bool shrinking)
{
    const std::uint8_t* src = s.GetPixels();
    std::uint8_t* dst = d.GetPixels();
    const int sw = s.GetWidth(), sh = s.GetHeight(), dw = d.GetWidth(), dh = d.GetHeight();
    const std::size_t ss = std::size_t(s.GetRowBytes()), ds = std::size_t(d.GetRowBytes());
    // Only a mode 2 shrink counts the pixels; every other case uses the plain 1-bit resizer.
    if (mode != 2 || !shrinking)
        return KitResize1Bit(src, sw, sh, ss, dst, dw, dh, ds);
    std::uint64_t zeros = 0, ones = 0;
    // A failed count returns 0, and Resample then reports the Kit error or KIT_ERR_BAD_PARAM.
    if (!KitCount1BitPixels(src, sw, sh, ss, &zeros, &ones))
        return 0;
    // The threshold is 64 when ones are fewer than zeros and 192 otherwise, so equal counts give
    // 192.
    return KitShrink1Bit(src, sw, sh, ss, dst, dw, dh, ds, ones < zeros ? 64 : 192);
}

}  // namespace

CBitmapImage::CBitmapImage() = default;

CBitmapImage::~CBitmapImage()
{
    CBitmapImage::Free();
}

void CBitmapImage::Free()
{
    m_pPixels.reset();
    // The palette entries, resolution, path and file type survive Free; only the buffer, sizes,
    // depth and palette count are reset.
    m_nWidth = m_nHeight = m_nBits = m_nPaletteCount = 0;
}

int CBitmapImage::GetRowBytes() const
{
    switch (m_nBits) {
    // A width of 10 at 1 bit takes (10 + 7) / 8 = 2 bytes; an unknown depth gives 0.
    case 1: return (m_nWidth + 7) / 8;
    case 8: return m_nWidth;
    case 24: return m_nWidth * 3;
    default: return 0;
    }
}

// A 10x3 picture needs 3 * 2 = 6 bytes at 1 bit and 10 * 3 * 3 = 90 at 24 bits. A non-positive
// side gives 0, and the arithmetic runs in size_t.
std::size_t CBitmapImage::GetBufferSize(int width, int height, int bits)
{
    if (width <= 0 || height <= 0)
        return 0;
    if (bits == 1)
        return std::size_t(height) * ((std::size_t(width) + 7) / 8);
    return std::size_t(width) * std::size_t(bits / 8) * std::size_t(height);
}

void CBitmapImage::SetResolution(int x, int y, int unit)
{
    m_nResX = x, m_nResY = y, m_nResUnit = unit;
}

void CBitmapImage::SetSaveResolution(int x, int y, int unit)
{
    m_nSaveResX = x, m_nSaveResY = y, m_nSaveResUnit = unit;
}

int CBitmapImage::Create(int width, int height, int bits)
{
    Free();
    // Free runs first, so a rejected size or depth also leaves the image empty.
    if (!ValidBits(bits) || !CheckedPixelCount(width, height))
        return KIT_ERR_BAD_PARAM;
    m_pPixels = AllocatePixelBuffer(GetBufferSize(width, height, bits));
    if (!m_pPixels)
        return KIT_ERR_MEMORY;
    m_nWidth = width, m_nHeight = height, m_nBits = bits;
    return KIT_OK;
}

int CBitmapImage::CreateFromRgb24(const std::uint8_t* rgb, int width, int height)
{
    // A null source returns before Create, so the current picture is kept.
    if (!rgb)
        return KIT_ERR_BAD_PARAM;
    const int error = Create(width, height, 24);
    // rgb must hold width * height * 3 bytes in packed rows.
    if (error == KIT_OK)
        std::memcpy(m_pPixels.get(), rgb, GetBufferSize(width, height, 24));
    return error;
}

int CBitmapImage::AttachPixels(PixelBuffer pixels, int width, int height, int bits,
                               int paletteCount, const KitRgbQuad* palette)
{
    // A null buffer keeps the current picture. Otherwise the sizes and depth are taken as given,
    // without Create's checks, and the buffer must match GetBufferSize.
    if (!pixels)
        return KIT_ERR_BAD_PARAM;
    Free();
    m_pPixels = std::move(pixels);
    m_nWidth = width, m_nHeight = height, m_nBits = bits;
    // The count is limited to 0..kKitPaletteSize; with no palette pointer the array keeps its
    // earlier entries.
    m_nPaletteCount = std::clamp(paletteCount, 0, kKitPaletteSize);
    if (palette)
        std::memcpy(m_palette, palette, sizeof m_palette);
    return KIT_OK;
}

// Copies resolution, path, TIFF page and file type, but not the save resolution or the decode
// size.
void CBitmapImage::CopyDescriptionFrom(const CBitmapImage& source)
{
    m_nResX = source.m_nResX, m_nResY = source.m_nResY, m_nResUnit = source.m_nResUnit;
    m_strPath = source.m_strPath;
    m_nTiffPage = source.m_nTiffPage;
    m_nFileType = source.m_nFileType;
}

int CBitmapImage::CopyFrom(const CBitmapImage& source)
{
    if (&source == this)
        return KIT_OK;
    if (!source.HasPixels())
        return KIT_ERR_BAD_PARAM;
    const int error = Create(source.m_nWidth, source.m_nHeight, source.m_nBits);
    if (error != KIT_OK)
        return error;
    std::memcpy(m_pPixels.get(), source.m_pPixels.get(), GetBufferSize(m_nWidth, m_nHeight, m_nBits));
    // The whole palette array is copied whatever the count.
    std::memcpy(m_palette, source.m_palette, sizeof m_palette);
    m_nPaletteCount = source.m_nPaletteCount;
    CopyDescriptionFrom(source);
    return KIT_OK;
}

int CBitmapImage::TakePixels(CBitmapImage& source)
{
    // The pixel check comes before the self check, so an empty image taking from itself gets
    // KIT_ERR_BAD_PARAM.
    if (!source.HasPixels())
        return KIT_ERR_BAD_PARAM;
    if (&source == this)
        return KIT_OK;
    Free();
    m_pPixels = std::move(source.m_pPixels);
    m_nWidth = source.m_nWidth, m_nHeight = source.m_nHeight, m_nBits = source.m_nBits;
    std::memcpy(m_palette, source.m_palette, sizeof m_palette);
    m_nPaletteCount = source.m_nPaletteCount;
    m_nFileType = source.m_nFileType;
    m_nResX = source.m_nResX, m_nResY = source.m_nResY, m_nResUnit = source.m_nResUnit;
    // The source ends empty. Path and TIFF page are not moved, which is why Resize saves them.
    source.Free();
    return KIT_OK;
}

int CBitmapImage::ExpandTo24(CBitmapImage& destination) const
{
    if (!HasPixels() || &destination == this)
        return KIT_ERR_BAD_PARAM;
    // A 24-bit image is copied, a 1-bit one goes through a temporary 8-bit image, and an 8-bit one
    // is expanded through its palette.
    if (m_nBits == 24)
        return destination.CopyFrom(*this);
    if (m_nBits == 1) {
        CBitmapImage unpacked;
        const int error = ToIndexed8(unpacked);
        return error != KIT_OK ? error : unpacked.ExpandTo24(destination);
    }
    if (const int error = destination.Create(m_nWidth, m_nHeight, 24))
        return error;
    if (!KitExpandPaletteTo24(m_pPixels.get(), m_nWidth, m_nHeight, std::size_t(m_nWidth), m_palette,
                              destination.m_pPixels.get(), std::size_t(m_nWidth) * 3)) {
        destination.Free();
        // On failure the destination is emptied, and the error is Kit's last one or
        // KIT_ERR_BAD_PARAM when none was recorded.
        return KitGetLastError() ? KitGetLastError() : KIT_ERR_BAD_PARAM;
    }
    destination.CopyDescriptionFrom(*this);
    return KIT_OK;
}

const CBitmapImage* CBitmapImage::As24Bit(CBitmapImage& scratch) const
{
    // A 24-bit image is returned itself, without a copy. Otherwise the result lives in scratch and
    // is null on failure.
    if (m_nBits == 24)
        return this;
    return ExpandTo24(scratch) == KIT_OK ? &scratch : nullptr;
}

int CBitmapImage::ToIndexed8(CBitmapImage& destination) const
{
    // A 24-bit image cannot be reduced to indexed here.
    if (!HasPixels() || &destination == this || m_nBits == 24)
        return KIT_ERR_BAD_PARAM;
    if (m_nBits == 8)
        return destination.CopyFrom(*this);
    if (const int error = destination.Create(m_nWidth, m_nHeight, 8))
        return error;
    // Each 1-bit pixel becomes one byte, and the palette count is set to the full size whatever
    // the source count was.
    KitUnpack1Bit(m_pPixels.get(), m_nWidth, m_nHeight, std::size_t(GetRowBytes()), destination.m_pPixels.get(),
                  std::size_t(m_nWidth));
    std::memcpy(destination.m_palette, m_palette, sizeof m_palette);
    destination.m_nPaletteCount = kKitPaletteSize;
    destination.CopyDescriptionFrom(*this);
    return KIT_OK;
}

int CBitmapImage::Resample(const CBitmapImage& source, int width, int height, int mode)
{
    // Resampling from itself goes through Resize's temporary, because Create would free the source
    // here.
    if (&source == this)
        return Resize(width, height, mode);
    if (!source.HasPixels())
        return KIT_ERR_BAD_PARAM;
    // An unchanged size is copied, and the mode is ignored.
    if (width == source.m_nWidth && height == source.m_nHeight)
        return CopyFrom(source);
    if (const int error = Create(width, height, source.m_nBits)) {
        Free();
        return error;
    }
    // Counts as shrinking only when neither side grows: 400x300 to 500x200 counts as growing.
    const bool shrinking = width <= source.m_nWidth && height <= source.m_nHeight;
    // Clearing the last error keeps an older error from being reported for a failed resize.
    KitSetLastError(KIT_OK);
    int ok = 0;
    if (source.m_nBits == 24)
        ok = Resample24(source, *this, mode, shrinking);
    else if (source.m_nBits == 8)
        ok = Resample8(source, *this, mode, shrinking);
    else
        ok = Resample1(source, *this, mode, shrinking);
    if (!ok) {
        const int error = KitGetLastError();
        Free();
        return error != KIT_OK ? error : KIT_ERR_BAD_PARAM;
    }
    // Palette, file type and resolution come from the source; path and TIFF page do not.
    std::memcpy(m_palette, source.m_palette, sizeof m_palette);
    m_nPaletteCount = source.m_nPaletteCount;
    m_nFileType = source.m_nFileType;
    m_nResX = source.m_nResX, m_nResY = source.m_nResY, m_nResUnit = source.m_nResUnit;
    return KIT_OK;
}

int CBitmapImage::Resize(int width, int height, int mode)
{
    if (!HasPixels())
        return KIT_ERR_BAD_PARAM;
    CBitmapImage resized;
    if (const int error = resized.Resample(*this, width, height, mode))
        return error;
    // The path and page are saved because TakePixels does not carry them and the temporary never
    // had them.
    const std::string path = m_strPath;
    const int page = m_nTiffPage;
    TakePixels(resized);
    m_strPath = path;
    m_nTiffPage = page;
    return KIT_OK;
}

int CBitmapImage::Fill(KitColorRef color)
{
    if (!HasPixels())
        return KIT_ERR_BAD_PARAM;
    std::uint32_t value = color;
    // An 8-bit image is filled with the nearest palette index; 1- and 24-bit images take the
    // colour value as it is.
    if (m_nBits == 8) {
        const int index = KitFindNearestColor(m_palette, m_nPaletteCount, color);
        if (index < 0)
            return KIT_ERR_BAD_PARAM;
        value = std::uint32_t(index);
    }
    const KitRect all{0, 0, m_nWidth, m_nHeight};
    return KitFillRect(m_pPixels.get(), m_nWidth, m_nHeight, std::size_t(GetRowBytes()), m_nBits, all, value)
               ? KIT_OK
               : KitGetLastError();
}

int CBitmapImage::Draw(KitCanvas& canvas, int x, int y) const
{
    if (!HasPixels())
        return KIT_ERR_BAD_PARAM;
    // The draw calls report only through the last error, which is cleared first so the return
    // value reflects this draw.
    KitSetLastError(KIT_OK);
    const std::size_t stride = std::size_t(GetRowBytes());
    if (m_nBits == 24)
        KitDrawRgb24(canvas, m_pPixels.get(), m_nWidth, m_nHeight, stride, x, y);
    else if (m_nBits == 8)
        KitDrawIndexed(canvas, m_pPixels.get(), m_nWidth, m_nHeight, stride, m_palette, x, y);
    else
        KitDraw1Bit(canvas, m_pPixels.get(), m_nWidth, m_nHeight, stride, m_palette, x, y);
    return KitGetLastError();
}

void CBitmapImage::SetDecodeSize(int width, int height)
{
    // Only stored here; nothing in this file reads it.
    m_nDecodeWidth = width;
    m_nDecodeHeight = height;
}

bool CBitmapImage::IsRawExtension(const std::string& path)
{
    static const char* const kRawExtensions[] = {"bay", "cr2", "crw", "dcr", "dcs", "dng", "hdr", "kdc", "mrw",
                                                 "nef", "orf", "pef", "raf", "raw", "sr2", "srf", "x3f", "arw"};
    // Without a dot, or with a trailing dot, the extension does not match. The check ignores case,
    // so "IMG.CR2" and "photo.HDR" both count.
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return std::find(std::begin(kRawExtensions), std::end(kRawExtensions), extension) != std::end(kRawExtensions);
}
