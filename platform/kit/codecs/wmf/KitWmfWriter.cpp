/*
 * Lays out a Windows metafile that holds a 24-bit picture as one StretchDIB record, and streams it
 * to a destination. Every record size and the file size are worked out in 16-bit words before
 * anything is written, because the header states them ahead of the records. Window origin and
 * extent records give the picture's own size.
 */
#include "platform/kit/codecs/wmf/KitWmfWriter.h"

#include <new>
#include <vector>

#include "platform/kit/KitError.h"
#include "platform/kit/codecs/KitDib.h"
#include "platform/kit/io/KitByteOrder.h"

namespace {

// Coordinates in a Windows metafile are 16-bit.
constexpr int kWmfMaxSide = 32767;
constexpr std::uint32_t kStretchDibFixedWords = 14;  // size, function, raster op, usage, 8 coordinates

void PutWords(std::vector<std::uint8_t>& out, std::initializer_list<int> words)
{
    for (int w : words)
        KitPutLe16(out, std::uint32_t(w) & 0xFFFF);
}

// Expects an empty buffer: the checksum XORs the first ten words, which are the key, the six words
// and the reserved field just written.
void PlaceableHeader(std::vector<std::uint8_t>& out, int width, int height)
{
    KitPutLe32(out, 0x9AC6CDD7);
    PutWords(out, {0, 0, 0, width, height, 96});  // handle, bounding box, units per inch (96 dpi)
    KitPutLe32(out, 0);
    unsigned checksum = 0;
    for (std::size_t i = 0; i < 20; i += 2)
        checksum ^= KitLe16(&out[i]);
    KitPutLe16(out, checksum);
}

int Write(KitDestination& destination, const std::uint8_t* pixels, int width, int height, std::size_t stride,
          bool placeable)
{
    // Rows are 3 bytes a pixel, padded to 4. Width 10 and height 2 give 32-byte rows, a (40 + 64)
    // / 2 = 52-word DIB, a 66-word blit record and a 9 + 5 + 5 + 66 + 3 = 88-word file.
    const std::uint64_t rowBytes = (std::uint64_t(width) * 3 + 3) / 4 * 4;
    const std::uint64_t dibWords = (40 + rowBytes * std::uint64_t(height)) / 2;
    const std::uint64_t blitWords = kStretchDibFixedWords + dibWords;
    const std::uint64_t totalWords = 9 + 5 + 5 + blitWords + 3;
    if (totalWords > 0xFFFFFFFFu)
        return KIT_ERR_TOO_LARGE;
    std::vector<std::uint8_t> out;
    if (placeable)
        PlaceableHeader(out, width, height);
    PutWords(out, {1, 9, 0x0300});  // memory metafile, header words, version
    KitPutLe32(out, std::uint32_t(totalWords));
    PutWords(out, {0});  // objects
    // The largest record is the StretchDIB, so its size goes in the header's largest-record field.
    KitPutLe32(out, std::uint32_t(blitWords));
    PutWords(out, {0});
    KitPutLe32(out, 5);
    PutWords(out, {0x020B, 0, 0});  // window origin (y, x)
    KitPutLe32(out, 5);
    PutWords(out, {0x020C, height, width});  // window extent (y, x)
    KitPutLe32(out, std::uint32_t(blitWords));
    KitPutLe16(out, 0x0F43);  // StretchDIB
    KitPutLe32(out, 0x00CC0020);
    PutWords(out, {0, height, width, 0, 0, height, width, 0, 0});  // usage, source and destination
    KitAppendDib24Header(out, width, height);
    // Rows follow one at a time, from the picture's last row up to its first, so the DIB is never
    // held whole in memory.
    bool ok = destination.Write(out.data(), out.size());
    std::vector<std::uint8_t> row;
    for (int y = height - 1; y >= 0 && ok; --y) {
        row.clear();
        KitAppendDib24Rows(row, pixels + std::size_t(y) * stride, width, 1, stride);
        ok = destination.Write(row.data(), row.size());
    }
    std::vector<std::uint8_t> end;
    KitPutLe32(end, 3);
    KitPutLe16(end, 0);
    return ok && destination.Write(end.data(), end.size()) ? KIT_OK : KIT_ERR_WRITE;
}

}  // namespace

int KitWriteWMF(KitDestination& destination, const std::uint8_t* pixels, int width, int height, std::size_t stride,
                int bitsPerPixel, int flags)
{
    int error = KIT_ERR_BAD_PARAM;
    if (pixels && bitsPerPixel == 24 && width > 0 && height > 0 && width <= kWmfMaxSide && height <= kWmfMaxSide &&
        stride >= std::size_t(width) * 3) {
        try {
            error = Write(destination, pixels, width, height, stride, (flags & 1) != 0);
        } catch (const std::bad_alloc&) {
            error = KIT_ERR_MEMORY;
        }
    }
    return KitFail(error);
}
