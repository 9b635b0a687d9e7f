#include "image/DisplayDib.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "platform/base/BandedRelease.h"
#include "platform/base/ProgressPulse.h"
#include "platform/base/SizeLimits.h"
#include "platform/kit/draw/KitCanvas.h"

namespace {
// Rows converted and drawn at a time.
constexpr int kDrawBand = 64;
}  // namespace

void CDisplayDib::Create(int width, int height)
{
    if (m_pBits && width == m_nWidth && height == m_nHeight) {
        Clear();
        return;
    }
    const auto bytes = CheckedByteCount(width, height, 4);
    if (!bytes) {
        Free();
        return;
    }
    // Allocated before the old bitmap goes, so that a failure leaves it in place.
    auto header = std::make_unique<DibInfoHeader>();
    header->biWidth = width;
    header->biHeight = height;
    // Zeroed by the allocator: a big block comes as fresh pages, already zero, so a resized
    // picture's display is not written twice over.
    ZeroedBits bits(static_cast<std::uint8_t*>(std::calloc(*bytes, 1)));
    if (!bits)
        throw std::bad_alloc();
    Free();
    m_pHeader = std::move(header);
    m_pBits = std::move(bits);
    m_nWidth = width;
    m_nHeight = height;
    m_nBitCount = 32;
}

void CDisplayDib::Clear()
{
    if (!m_pBits)
        return;
    // Row by row across the threads, with a pulse between bands: a resized picture's bitmap
    // is hundreds of megabytes, whose first touch alone takes a moment.
    const std::size_t rowBytes = std::size_t(m_nWidth) * 4;
    std::uint8_t* bits = m_pBits.get();
    ParallelForWithPulse(0, m_nHeight, std::size_t(m_nWidth),
                         [bits, rowBytes](int y) { std::memset(bits + std::size_t(y) * rowBytes, 0, rowBytes); });
}

CDisplayDib::~CDisplayDib() { Free(); }

void CDisplayDib::Free()
{
    // A big picture's bitmap takes a while to go back: in bands where a window waits.
    if (m_pBits)
        ReturnPagesInBands(m_pBits.get(), std::size_t(m_nWidth) * std::size_t(m_nHeight) * 4);
    m_pHeader.reset();
    m_pBits.reset();
    m_nWidth = 0;
    m_nHeight = 0;
}

void CDisplayDib::Swap(CDisplayDib& other) noexcept
{
    std::swap(m_pHeader, other.m_pHeader);
    std::swap(m_pBits, other.m_pBits);
    std::swap(m_nWidth, other.m_nWidth);
    std::swap(m_nHeight, other.m_nHeight);
    std::swap(m_nBitCount, other.m_nBitCount);
}

void CDisplayDib::Draw(KitCanvas* canvas, int x, int y) const
{
    if (!canvas || !IsValid())
        return;
    // The canvas takes 0xFFRRGGBB rows top row first; convert a band at a time.
    std::vector<std::uint32_t> band(std::size_t(m_nWidth) * std::size_t(std::min(kDrawBand, m_nHeight)));
    for (int top = 0; top < m_nHeight; top += kDrawBand) {
        const int rows = std::min(kDrawBand, m_nHeight - top);
        for (int r = 0; r < rows; ++r) {
            const std::uint8_t* in = m_pBits.get() + std::size_t(m_nHeight - 1 - (top + r)) * m_nWidth * 4;
            std::uint32_t* out = band.data() + std::size_t(r) * m_nWidth;
            for (int i = 0; i < m_nWidth; ++i, in += 4)
                out[i] = 0xFF000000u | std::uint32_t(in[2]) << 16 | std::uint32_t(in[1]) << 8 | in[0];
        }
        canvas->DrawRgb32(x, y + top, band.data(), m_nWidth, rows, std::size_t(m_nWidth));
    }
}

void CDisplayDib::FreeBits::operator()(std::uint8_t* bits) const { std::free(bits); }
