/*
 * Holds the pseudo-HDR source as an owned copy of packed R, G, B pixels, 8- or 16-bit, and resizes
 * it. Setting copies the caller's pixels. Adopting takes a buffer, clearing any previous source
 * first, so only one depth is held at a time. Resizing resamples the current source into a new
 * buffer and adopts it: 16-bit always with the two-pass smooth resampler, 8-bit with bicubic or
 * smooth. A failed allocation or resample returns false and leaves the old source in place.
 */
#include "image/BitmapImage.h"
#include "image/SmoothResampler.h"
#include "image/SmoothResampler16.h"
#include "platform/base/SizeLimits.h"
#include "tonemap/engine/ToneMapEngine.h"

#include <algorithm>
#include <new>

namespace {
// A resized picture is never smaller than this a side.
constexpr int kMinResizedSide = 10;

template <typename T>
std::unique_ptr<T[]> NewPicture(int width, int height)
{
    // CheckedPixelCount gives no value for sizes it rejects; otherwise the count is multiplied by
    // 3 for the channels.
    const auto count = CheckedPixelCount(width, height);
    if (!count)
        return nullptr;
    return std::unique_ptr<T[]>(new (std::nothrow) T[*count * 3]);
}

// "2 Pass Smooth": along rows into a temporary of the new width, then down columns.
std::unique_ptr<std::uint8_t[]> ResampleSmooth8(const std::uint8_t* rgb, int width, int height, int newWidth,
                                                int newHeight)
{
    // The temporary already has the new width but still the old height; the column pass then
    // changes only the height.
    auto temporary = NewPicture<std::uint8_t>(newWidth, height);
    auto result = NewPicture<std::uint8_t>(newWidth, newHeight);
    if (!temporary || !result)
        return nullptr;
    CSmoothResampler::ResampleRows(rgb, width, height, temporary.get(), newWidth, height);
    CSmoothResampler::ResampleColumns(temporary.get(), newWidth, height, result.get(), newWidth, newHeight);
    return result;
}

std::unique_ptr<std::uint16_t[]> ResampleSmooth16(const std::uint16_t* rgb, int width, int height, int newWidth,
                                                  int newHeight)
{
    auto temporary = NewPicture<std::uint16_t>(newWidth, height);
    auto result = NewPicture<std::uint16_t>(newWidth, newHeight);
    if (!temporary || !result)
        return nullptr;
    CSmoothResampler16::ResampleRows(rgb, width, height, temporary.get(), newWidth);
    CSmoothResampler16::ResampleColumns(temporary.get(), newWidth, height, result.get(), newWidth, newHeight);
    return result;
}

std::unique_ptr<std::uint8_t[]> ResampleBicubic8(const std::uint8_t* rgb, int width, int height, int newWidth,
                                                 int newHeight)
{
    CBitmapImage picture;
    // Resize mode 1 on a bitmap copy; any failure, including allocation, returns null.
    if (picture.CreateFromRgb24(rgb, width, height) != 0 || picture.Resize(newWidth, newHeight, 1) != 0)
        return nullptr;
    auto result = NewPicture<std::uint8_t>(newWidth, newHeight);
    if (!result)
        return nullptr;
    // Rows are read at the bitmap's GetRowBytes stride and written tightly, newWidth * 3 bytes
    // each.
    const std::size_t rowBytes = std::size_t(newWidth) * 3;
    for (int y = 0; y < newHeight; ++y)
        std::copy_n(picture.GetPixels() + std::size_t(y) * picture.GetRowBytes(), rowBytes,
                    result.get() + std::size_t(y) * rowBytes);
    return result;
}

template <typename T>
bool CopyPicture(const T* rgb, int width, int height, std::unique_ptr<T[]>& copy)
{
    const auto count = CheckedPixelCount(width, height);
    if (!rgb || !count)
        return false;
    const std::size_t pixels = *count;
    std::unique_ptr<T[]> fresh(new (std::nothrow) T[pixels * 3]);
    if (!fresh)
        return false;
    std::copy(rgb, rgb + pixels * 3, fresh.get());
    // copy is replaced only after the full copy succeeds, so a failure leaves it untouched.
    copy = std::move(fresh);
    return true;
}
}  // namespace

bool CToneMapEngine::SetPseudoSource8(const std::uint8_t* rgb, int width, int height)
{
    std::unique_ptr<std::uint8_t[]> copy;
    // The copy is made before adopting, so the caller may pass the engine's current source pixels.
    return CopyPicture(rgb, width, height, copy) && AdoptPseudoSource(std::move(copy), width, height);
}

bool CToneMapEngine::SetPseudoSource16(const std::uint16_t* rgb, int width, int height)
{
    std::unique_ptr<std::uint16_t[]> copy;
    return CopyPicture(rgb, width, height, copy) && AdoptPseudoSource(std::move(copy), width, height);
}

bool CToneMapEngine::AdoptPseudoSource(std::unique_ptr<std::uint8_t[]> rgb, int width, int height)
{
    // Null is checked before clearing, so a failed resample that yields null keeps the existing
    // source.
    if (!rgb || !CheckedPixelCount(width, height))
        return false;
    ClearPseudoSource();
    m_pseudoCopy8 = std::move(rgb);
    m_pPseudoSource8 = m_pseudoCopy8.get();
    m_nPseudoWidth = width;
    m_nPseudoHeight = height;
    return true;
}

bool CToneMapEngine::AdoptPseudoSource(std::unique_ptr<std::uint16_t[]> rgb, int width, int height)
{
    if (!rgb || !CheckedPixelCount(width, height))
        return false;
    ClearPseudoSource();
    m_pseudoCopy16 = std::move(rgb);
    m_pPseudoSource16 = m_pseudoCopy16.get();
    m_nPseudoWidth = width;
    m_nPseudoHeight = height;
    return true;
}

void CToneMapEngine::ClearPseudoSource()
{
    m_pseudoCopy8.reset();
    m_pseudoCopy16.reset();
    m_pPseudoSource8 = nullptr;
    m_pPseudoSource16 = nullptr;
    m_nPseudoWidth = 0;
    m_nPseudoHeight = 0;
}

bool CToneMapEngine::ResizePseudoSource(int width, int height, bool bicubic)
{
    // Each side is raised to at least 10, so 4 x 300 becomes 10 x 300.
    width = std::max(width, kMinResizedSide);
    height = std::max(height, kMinResizedSide);
    // 16-bit wins if set. The resampler reads the current source fully before AdoptPseudoSource
    // clears it, so this order must be kept.
    if (m_pPseudoSource16)
        return AdoptPseudoSource(ResampleSmooth16(m_pPseudoSource16, m_nPseudoWidth, m_nPseudoHeight, width, height),
                                 width, height);
    if (m_pPseudoSource8)
        return AdoptPseudoSource(
            bicubic ? ResampleBicubic8(m_pPseudoSource8, m_nPseudoWidth, m_nPseudoHeight, width, height)
                    : ResampleSmooth8(m_pPseudoSource8, m_nPseudoWidth, m_nPseudoHeight, width, height),
            width, height);
    // No source at all: nothing to resize.
    return false;
}
