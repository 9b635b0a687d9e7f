#pragma once
// The document's display bitmap: 32-bit pixels (blue, green, red, 0), bottom row first, with
// the 40-byte information header that describes it, drawn by the view.

#include <cstdint>
#include <memory>

class KitCanvas;

// The layout of a device-independent bitmap's information header.
struct DibInfoHeader {
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;  // positive: rows bottom-up
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 32;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};
static_assert(sizeof(DibInfoHeader) == 40, "a bitmap information header is 40 bytes");

class CDisplayDib {
public:
    CDisplayDib() = default;
    virtual ~CDisplayDib();
    CDisplayDib(const CDisplayDib&) = delete;
    CDisplayDib& operator=(const CDisplayDib&) = delete;

    // Zeroed pixels at this size; an existing bitmap of the same size is only cleared.
    // Throws std::bad_alloc when memory runs out (the old bitmap stays); a size outside the
    // picture limits frees the bitmap.
    void Create(int width, int height);
    void Clear();
    // Releases header and pixels; the bit count stays.
    void Free();
    // Trades bitmaps, so that a new one made apart replaces the shown one at once.
    void Swap(CDisplayDib& other) noexcept;

    std::uint8_t* GetBits() { return m_pBits.get(); }
    const std::uint8_t* GetBits() const { return m_pBits.get(); }
    const DibInfoHeader* GetHeader() const { return m_pHeader.get(); }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetBitCount() const { return m_nBitCount; }
    bool IsValid() const { return m_pBits && m_nWidth > 0 && m_nHeight > 0; }

    // Draws the whole bitmap with its top-left corner at (x, y).
    void Draw(KitCanvas* canvas, int x, int y) const;

private:
    struct FreeBits {
        void operator()(std::uint8_t* bits) const;
    };
    using ZeroedBits = std::unique_ptr<std::uint8_t[], FreeBits>;

    std::unique_ptr<DibInfoHeader> m_pHeader;
    ZeroedBits m_pBits;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBitCount = 0;
};
