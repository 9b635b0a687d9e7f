/*
 * Decodes RLE8 and RLE4 streams into palette indices written through a CKitBmpIndexWriter. Decode
 * reads one command at a time through NextByte's 64 KiB buffer and hands runs to Run and literal
 * runs to Literal. Both write at m_place, a pixel number counted row by row up to m_end, and clip
 * at m_end. End-of-line and delta escapes move a separate x, y position and recompute m_place from
 * it, while runs and literals only add to m_place, so they carry on into the next row.
 */
#include "platform/kit/codecs/bmp/KitBmpRleDecoder.h"

#include <algorithm>

#include "platform/kit/KitError.h"

namespace {

constexpr std::size_t kBufferBytes = 1 << 16;
// A command costs as much as a few pixels, so a stream of empty ones is refused early.
constexpr std::uint64_t kUnitsPerCommand = 8;

}  // namespace

CKitBmpRleDecoder::CKitBmpRleDecoder(KitSource& source, const KitBmpLayout& layout, CWorkMeter& meter)
    : m_source(source), m_layout(layout), m_meter(meter), m_buffer(kBufferBytes)
{
    // Decode keeps m_place at or below m_end while it loops, so m_end - m_place in Run and Literal
    // cannot wrap.
    m_end = std::uint64_t(layout.width) * std::uint64_t(layout.height);
}

// Refills only when every buffered byte is used; false only when a read returns nothing, which
// callers treat as a stream ending early.
bool CKitBmpRleDecoder::NextByte(unsigned& byte)
{
    if (m_next == m_filled) {
        m_filled = m_source.Read(m_buffer.data(), m_buffer.size());
        m_next = 0;
        if (m_filled == 0)
            return false;
    }
    byte = m_buffer[m_next++];
    return true;
}

int CKitBmpRleDecoder::Run(CKitBmpIndexWriter& writer, unsigned count)
{
    unsigned byte = 0;
    if (!NextByte(byte))
        return KIT_ERR_CORRUPT;
    const std::uint64_t n = std::min<std::uint64_t>(count, m_end - m_place);
    const bool ok = m_layout.coding == KitBmpCoding::kRle8
                        ? writer.Write(m_place, n, [byte](std::uint64_t) { return byte; })
                        : writer.Write(m_place, n, [byte](std::uint64_t i) { return (i & 1) ? byte & 0x0F : byte >> 4; });
    m_place += n;
    return ok ? KIT_OK : KIT_ERR_CORRUPT;
}

// Literal pixels, cut at the end of the picture, then padding to a whole 16-bit word.
int CKitBmpRleDecoder::Literal(CKitBmpIndexWriter& writer, unsigned count)
{
    const unsigned n = unsigned(std::min<std::uint64_t>(count, m_end - m_place));
    const bool rle8 = m_layout.coding == KitBmpCoding::kRle8;
    // Literal data take a byte a pixel in RLE8 and a nibble a pixel in RLE4, read only for the n
    // pixels kept after clipping.
    const unsigned bytes = rle8 ? n : (n + 1) / 2;
    m_literal.resize(bytes);
    for (unsigned i = 0; i < bytes; ++i) {
        unsigned byte = 0;
        if (!NextByte(byte))
            return KIT_ERR_CORRUPT;
        m_literal[i] = std::uint8_t(byte);
    }
    const std::uint8_t* data = m_literal.data();
    const bool ok = rle8 ? writer.Write(m_place, n, [data](std::uint64_t i) { return unsigned(data[i]); })
                         : writer.Write(m_place, n, [data](std::uint64_t i) {
                               return unsigned((i & 1) ? data[i / 2] & 0x0F : data[i / 2] >> 4);
                           });
    m_place += n;
    // Data plus padding come to an even byte count: RLE8 pads odd n; RLE4 with n = 5 reads 3 bytes
    // and pads, with n = 3 reads 2 and does not.
    const bool pad = rle8 ? (n & 1) != 0 : ((n & 3) == 1 || (n & 3) == 2);
    unsigned skipped = 0;
    if (pad && !NextByte(skipped))
        return KIT_ERR_CORRUPT;
    return ok ? KIT_OK : KIT_ERR_CORRUPT;
}

int CKitBmpRleDecoder::Decode(CKitBmpIndexWriter& writer)
{
    const std::uint64_t width = std::uint64_t(m_layout.width), height = std::uint64_t(m_layout.height);
    std::uint64_t x = 0, y = 0;
    while (y < height && m_place <= m_end) {
        unsigned count = 0, escape = 0;
        // Every command, even one that writes nothing, costs kUnitsPerCommand; runs and literals
        // are charged their pixel count as well.
        if (!m_meter.Charge(kUnitsPerCommand))
            return KitWorkStopError(m_meter.Stop());
        if (!NextByte(count))
            return KIT_ERR_CORRUPT;
        if (count != 0) {
            if (!m_meter.Charge(count))
                return KitWorkStopError(m_meter.Stop());
            const std::uint64_t before = m_place;
            if (const int error = Run(writer, count))
                return error;
            // x grows by the pixels written and may pass the row's width; only the next escape
            // folds it back into y * width + x.
            x += m_place - before;
            continue;
        }
        if (!NextByte(escape))
            return KIT_ERR_CORRUPT;
        if (escape == 1)
            break;  // end of bitmap
        if (escape == 0) {
            x = 0, ++y;
        } else if (escape == 2) {
            unsigned dx = 0, dy = 0;
            if (!NextByte(dx) || !NextByte(dy))
                return KIT_ERR_CORRUPT;
            // A delta moves right by dx and down by dy, one unsigned byte each.
            x += dx, y += dy;
        } else {
            if (!m_meter.Charge(escape))
                return KitWorkStopError(m_meter.Stop());
            const std::uint64_t before = m_place;
            if (const int error = Literal(writer, escape))
                return error;
            x += m_place - before;
            continue;
        }
        // After end-of-line or delta the place is recomputed: width 10, x 3, y 2 gives pixel 23. A
        // place past m_end ends the loop.
        m_place = y * width + x;
    }
    // The picture counts as whole once the place has reached its last pixel, by a run or by a
    // move.
    return m_place >= m_end ? KIT_OK : KIT_ERR_CORRUPT;
}
