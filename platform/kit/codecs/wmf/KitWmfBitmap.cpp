#include "platform/kit/codecs/wmf/KitWmfBitmap.h"

#include <algorithm>
#include <cstdlib>

#include "platform/kit/io/KitByteOrder.h"

namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableBytes = 22;
constexpr std::size_t kHeaderBytes = 18;
constexpr std::uint32_t kUnitsPerInchOfPixels = 96;  // the library draws at 96 dots an inch
constexpr std::uint32_t kSourceCopy = 0x00CC0020;

enum : std::uint16_t { kEof = 0x0000, kSetWindowOrg = 0x020B, kSetWindowExt = 0x020C, kStretchDib = 0x0F43 };

// Records that set state a bitmap copied with its own pixels does not use: background mode
// and colour, mixing mode, fill mode, stretching mode, text colour and alignment.
bool LeavesABitmapCopyAlone(std::uint16_t function)
{
    switch (function) {
    case 0x0102: case 0x0201: case 0x0104: case 0x0105: case 0x0106: case 0x0107: case 0x0209: case 0x012E:
        return true;
    default:
        return false;
    }
}

struct Record {
    std::uint16_t function = kEof;
    const std::uint8_t* params = nullptr;
    std::size_t paramBytes = 0;
    int Word(std::size_t i) const { return i * 2 + 2 <= paramBytes ? KitLeI16(params + i * 2) : -1; }
};

// The records after the header that draw or place the drawing, as far as they are whole; the
// records that leave a bitmap copy alone are passed over.
std::vector<Record> Records(const std::uint8_t* data, std::size_t size, std::size_t at)
{
    std::vector<Record> records;
    while (at + 6 <= size && records.size() < 5) {
        const std::uint64_t bytes = std::uint64_t(KitLe32(data + at)) * 2;
        if (bytes < 6 || bytes > size - at)
            break;
        const std::uint16_t function = std::uint16_t(KitLe16(data + at + 4));
        if (!LeavesABitmapCopyAlone(function))
            records.push_back({function, data + at + 6, std::size_t(bytes - 6)});
        if (function == kEof)
            break;
        at += std::size_t(bytes);
    }
    return records;
}

// The bytes of the palette and masks between a bitmap's header and its pixels.
std::uint64_t TableBytes(const std::uint8_t* dib, std::size_t headerBytes)
{
    const std::uint32_t bits = KitLe16(dib + 14), compression = KitLe32(dib + 16), used = KitLe32(dib + 32);
    const std::uint64_t masks = compression == 3 && headerBytes == 40 ? 12 : 0;
    const std::uint64_t colours = used ? used : bits <= 8 ? std::uint64_t(1) << bits : 0;
    return masks + colours * 4;
}

}  // namespace

std::vector<std::uint8_t> KitWmfSoleBitmap(const std::uint8_t* data, std::size_t size)
{
    if (size < kPlaceableBytes + kHeaderBytes || KitLe32(data) != kPlaceableKey)
        return {};
    const int left = KitLeI16(data + 6), top = KitLeI16(data + 8), right = KitLeI16(data + 10),
              bottom = KitLeI16(data + 12);
    if (left != 0 || top != 0 || right <= 0 || bottom <= 0 || KitLe16(data + 14) != kUnitsPerInchOfPixels)
        return {};
    const std::vector<Record> records =
        Records(data, size, kPlaceableBytes + std::max<std::size_t>(KitLe16(data + kPlaceableBytes + 2) * 2u, kHeaderBytes));
    if (records.size() != 4 || records[0].function != kSetWindowOrg || records[0].Word(0) != 0 ||
        records[0].Word(1) != 0 || records[1].function != kSetWindowExt || records[1].Word(0) != bottom ||
        records[1].Word(1) != right || records[2].function != kStretchDib || records[3].function != kEof)
        return {};
    // StretchDIB: raster operation, colour use, source height, width, y, x, destination height,
    // width, y, x, then the bitmap.
    const Record& blit = records[2];
    constexpr std::size_t kDibAt = 22;
    if (blit.paramBytes < kDibAt + 40 || KitLe32(blit.params) != kSourceCopy || blit.Word(2) != 0)
        return {};
    const int expected[8] = {bottom, right, 0, 0, bottom, right, 0, 0};
    for (std::size_t i = 0; i < 8; ++i)
        if (blit.Word(3 + i) != expected[i])
            return {};
    const std::uint8_t* dib = blit.params + kDibAt;
    const std::size_t dibBytes = blit.paramBytes - kDibAt;
    const std::uint32_t headerBytes = KitLe32(dib);
    if (headerBytes < 40 || headerBytes > dibBytes || KitLeI32(dib + 4) != right || std::abs(KitLeI32(dib + 8)) != bottom)
        return {};
    const std::uint64_t pixelsAt = 14 + std::uint64_t(headerBytes) + TableBytes(dib, headerBytes);
    if (pixelsAt > 14 + std::uint64_t(dibBytes))
        return {};
    std::vector<std::uint8_t> bmp = {'B', 'M'};
    KitPutLe32(bmp, std::uint32_t(14 + dibBytes));
    KitPutLe32(bmp, 0);
    KitPutLe32(bmp, std::uint32_t(pixelsAt));
    bmp.insert(bmp.end(), dib, dib + dibBytes);
    return bmp;
}
