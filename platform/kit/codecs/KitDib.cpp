/*
 * Reads and writes device-independent bitmaps held in memory. KitDibView::Parse checks a
 * BITMAPINFO header against the byte counts given and, on success, keeps the geometry, a pointer
 * to the caller's pixel rows, and either an expanded colour table or per-channel bit-field masks;
 * Pixel then decodes single pixels from these without further checks, so it must follow a
 * successful Parse, and the caller's bits must outlive the view. The two append functions build a
 * 24-bit bottom-up DIB in a byte vector, header first and rows after.
 */
#include "platform/kit/codecs/KitDib.h"

#include <bit>

#include "platform/base/SizeLimits.h"
#include "platform/kit/KitError.h"
#include "platform/kit/io/KitByteOrder.h"

namespace {

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::size_t kInfoHeaderBytes = 40;

// Rows are padded to whole 32-bit words: width 5 at 24 bits is 120 bits, (120 + 31) / 32 = 4
// words, so 16 bytes.
std::size_t PaddedRowBytes(int width, int bits)
{
    return ((std::size_t(width) * std::size_t(bits) + 31) / 32) * 4;
}

}  // namespace

bool KitDibView::Parse(const std::uint8_t* info, std::size_t infoBytes, const std::uint8_t* bits,
                       std::size_t bitsBytes, int& error)
{
    // Every early false return below reports corruption unless it sets another code.
    error = KIT_ERR_CORRUPT;
    if (!info || infoBytes < kInfoHeaderBytes)
        return false;
    const std::uint32_t headerBytes = KitLe32(info);
    const std::int32_t width = KitLeI32(info + 4);
    const std::int32_t height = KitLeI32(info + 8);
    const std::uint32_t bitCount = KitLe16(info + 14);
    const std::uint32_t compression = KitLe32(info + 16);
    std::uint32_t used = KitLe32(info + 32);
    // INT32_MIN is rejected because negating it, as done for top-down heights, would overflow.
    if (headerBytes < kInfoHeaderBytes || headerBytes > infoBytes || height == INT32_MIN)
        return false;
    if (!CheckedPixelCount(width, height < 0 ? -std::int64_t(height) : height)) {
        error = KIT_ERR_TOO_LARGE;
        return false;
    }
    const bool knownDepth = bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 ||
                            bitCount == 32;
    // Bit fields are accepted only at 16 and 32 bits; every other compression is unsupported.
    if (!knownDepth || !(compression == kBiRgb || (compression == kBiBitfields && (bitCount == 16 || bitCount == 32)))) {
        error = KIT_ERR_UNSUPPORTED;
        return false;
    }
    m_width = width;
    m_height = height < 0 ? -height : height;
    m_topDown = height < 0;
    m_bits = int(bitCount);
    m_rowBytes = PaddedRowBytes(m_width, m_bits);
    // The last row may go unpadded.
    const std::uint64_t needed = std::uint64_t(m_rowBytes) * std::uint64_t(m_height - 1) +
                                 (std::uint64_t(m_width) * std::uint64_t(m_bits) + 7) / 8;
    // For width 5, height 3 at 24 bits, needed is 16 × 2 + 15 = 47 bytes.
    if (!bits || needed > bitsBytes)
        return false;
    m_rows = bits;

    const std::size_t tableAt = headerBytes;
    if (bitCount <= 8) {
        const std::uint32_t maxColours = 1u << bitCount;
        // A zero or oversized used count means the full 2^bits entries.
        if (used == 0 || used > maxColours)
            used = maxColours;
        // The colour table starts right after the header, whatever its size, and must lie inside
        // infoBytes.
        if (tableAt + std::size_t(used) * 4 > infoBytes)
            return false;
        // The table always holds 2^bits entries so that any index a pixel can hold is in range;
        // entries beyond used stay 0.
        m_colours.assign(maxColours, 0);
        for (std::uint32_t i = 0; i < used; ++i) {
            const std::uint8_t* entry = info + tableAt + 4 * i;
            // Table entries are stored blue, green, red.
            m_colours[i] = KitRgb(entry[2], entry[1], entry[0]);
        }
    } else if (bitCount == 16 || bitCount == 32) {
        const bool explicitMasks = compression == kBiBitfields;
        // The masks follow the 40-byte header, inside the longer header versions as well.
        if (explicitMasks && kInfoHeaderBytes + 12 > infoBytes)
            return false;
        // Read only when explicitMasks is set; otherwise the defaults give 5-5-5 for 16 bits and
        // 8-8-8 for 32 bits.
        const std::uint8_t* masks = info + kInfoHeaderBytes;
        const std::uint32_t defaults16[3] = {0x7C00, 0x03E0, 0x001F};
        const std::uint32_t defaults32[3] = {0xFF0000, 0x00FF00, 0x0000FF};
        for (int c = 0; c < 3; ++c) {
            m_masks[c] = explicitMasks ? KitLe32(masks + 4 * c) : (bitCount == 16 ? defaults16[c] : defaults32[c]);
            m_shifts[c] = m_masks[c] ? std::countr_zero(m_masks[c]) : 0;
            m_widths[c] = std::popcount(m_masks[c]);
            // A zero-width mask would make FieldValue divide by zero; widths over 16 are also
            // refused.
            if (m_widths[c] == 0 || m_widths[c] > 16)
                return false;
        }
    }
    error = KIT_OK;
    return true;
}

std::uint32_t KitDibView::FieldValue(std::uint32_t raw, int channel) const
{
    const std::uint32_t value = (raw & m_masks[channel]) >> m_shifts[channel];
    const std::uint32_t max = (1u << m_widths[channel]) - 1;
    // Scales a field to 0–255 with rounding: a 5-bit value 16 gives (16 × 255 + 15) / 31 = 132,
    // and 31 gives 255.
    return (value * 255 + max / 2) / max;
}

KitColorRef KitDibView::Pixel(int x, int yFromTop) const
{
    // Bottom-up rows are stored last row first, so row 0 from the top is stored row m_height - 1.
    const int row = m_topDown ? yFromTop : m_height - 1 - yFromTop;
    const std::uint8_t* p = m_rows + std::size_t(row) * m_rowBytes;
    switch (m_bits) {
    case 1:
        // The leftmost pixel is in the highest bit of each byte.
        return m_colours[(p[x >> 3] >> (7 - (x & 7))) & 1u];
    case 4:
        // The high nibble holds the even pixel.
        return m_colours[(p[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu];
    case 8:
        return m_colours[p[x]];
    case 24:
        p += std::size_t(x) * 3;
        return KitRgb(p[2], p[1], p[0]);
    default: {
        const std::uint32_t raw = m_bits == 16 ? KitLe16(p + std::size_t(x) * 2) : KitLe32(p + std::size_t(x) * 4);
        return KitRgb(int(FieldValue(raw, 0)), int(FieldValue(raw, 1)), int(FieldValue(raw, 2)));
    }
    }
}

std::size_t KitAppendDib24Header(std::vector<std::uint8_t>& out, int width, int height)
{
    const std::size_t rowBytes = PaddedRowBytes(width, 24);
    KitPutLe32(out, kInfoHeaderBytes);
    KitPutLe32(out, std::uint32_t(width));
    KitPutLe32(out, std::uint32_t(height));
    KitPutLe16(out, 1);   // planes
    KitPutLe16(out, 24);  // bits per pixel
    KitPutLe32(out, kBiRgb);
    // The image size counts every row padded, the last one included.
    KitPutLe32(out, std::uint32_t(rowBytes * std::size_t(height)));
    KitPutLe32(out, 3780);  // 96 dpi in pixels per metre
    KitPutLe32(out, 3780);
    KitPutLe32(out, 0);  // colours used
    KitPutLe32(out, 0);  // colours important
    return rowBytes;
}

void KitAppendDib24Rows(std::vector<std::uint8_t>& out, const std::uint8_t* pixels, int width, int height,
                        std::size_t stride)
{
    const std::size_t rowBytes = PaddedRowBytes(width, 24);
    // Rows are appended last input row first, matching the bottom-up header written by
    // KitAppendDib24Header.
    for (int y = height - 1; y >= 0; --y) {
        const std::uint8_t* in = pixels + std::size_t(y) * stride;
        const std::size_t start = out.size();
        // New bytes are zeroed, so the padding after each row's pixels is 0.
        out.resize(start + rowBytes, 0);
        std::uint8_t* row = &out[start];
        for (int x = 0; x < width; ++x, in += 3, row += 3) {
            row[0] = in[2];
            row[1] = in[1];
            row[2] = in[0];
        }
    }
}
