// The kit's own reader of plain BMP files, for pictures too large for GraphicsMagick's pixel
// cache: rows go straight from the file into the block, one row of the file held at a time.

#include <cstring>
#include <vector>

#include "platform/base/SizeLimits.h"
#include "platform/kit/KitError.h"
#include "platform/kit/codecs/bmp/KitBmp.h"
#include "platform/kit/io/KitByteOrder.h"

namespace {

constexpr std::uint32_t kFileHeaderBytes = 14, kInfoHeaderBytes = 40;

struct PlainBmp {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bits = 0;
    std::uint32_t pixelStart = 0;
    std::size_t fileRowBytes = 0;
    KitPalette palette;
};

int ReadPalette(KitSource& source, std::uint32_t headerBytes, std::uint32_t used, PlainBmp& bmp)
{
    const std::uint32_t count = used != 0 ? used : (1u << bmp.bits);
    if (count > (1u << bmp.bits))
        return KIT_ERR_CORRUPT;
    std::uint8_t table[4 * kKitPaletteSize];
    if (!source.Seek(kFileHeaderBytes + std::uint64_t(headerBytes)) || source.Read(table, 4 * count) != 4 * count)
        return KIT_ERR_READ;
    for (std::uint32_t i = 0; i < count; ++i)
        bmp.palette.entries[i] = {table[4 * i], table[4 * i + 1], table[4 * i + 2], 0};
    bmp.palette.count = int(count);
    return KIT_OK;
}

// The header of an uncompressed 1-, 8- or 24-bit file; anything else is left to the library.
int ParsePlainBmp(KitSource& source, PlainBmp& bmp)
{
    std::uint8_t h[kFileHeaderBytes + kInfoHeaderBytes];
    if (!source.Rewind() || source.Read(h, sizeof h) != sizeof h)
        return KIT_ERR_READ;
    const std::uint32_t headerBytes = KitLe32(h + 14);
    if (h[0] != 'B' || h[1] != 'M' || headerBytes < kInfoHeaderBytes || headerBytes > source.Size())
        return KIT_ERR_UNSUPPORTED;
    const std::int64_t width = KitLeI32(h + 18), height = KitLeI32(h + 22);
    bmp.bits = int(KitLe16(h + 28));
    if (KitLe32(h + 30) != 0 || (bmp.bits != 1 && bmp.bits != 8 && bmp.bits != 24))
        return KIT_ERR_UNSUPPORTED;
    if (width <= 0 || height == 0 || !CheckedPixelCount(width, height < 0 ? -height : height))
        return KIT_ERR_TOO_LARGE;
    bmp.width = int(width);
    bmp.height = int(height < 0 ? -height : height);
    bmp.topDown = height < 0;
    bmp.pixelStart = KitLe32(h + 10);
    bmp.fileRowBytes = (std::size_t(bmp.width) * std::size_t(bmp.bits) + 31) / 32 * 4;
    if (std::uint64_t(bmp.pixelStart) + std::uint64_t(bmp.fileRowBytes) * std::uint64_t(bmp.height) > source.Size())
        return KIT_ERR_READ;
    return bmp.bits <= 8 ? ReadPalette(source, headerBytes, KitLe32(h + 46), bmp) : KIT_OK;
}

void StoreRow(const PlainBmp& bmp, const std::uint8_t* in, int outBits, std::uint8_t* out)
{
    const int width = bmp.width;
    if (outBits == bmp.bits && bmp.bits != 24) {
        const std::size_t bytes = (std::size_t(width) * std::size_t(outBits) + 7) / 8;
        std::memcpy(out, in, bytes);
        if (outBits == 1 && width % 8 != 0)  // the bits past the last pixel are clear
            out[bytes - 1] &= std::uint8_t(0xFF00 >> (width % 8));
        return;
    }
    for (int x = 0; x < width; ++x, out += 3) {
        if (bmp.bits == 24) {
            out[0] = in[3 * x + 2], out[1] = in[3 * x + 1], out[2] = in[3 * x];
            continue;
        }
        const unsigned index = bmp.bits == 8 ? in[x] : (in[x >> 3] >> (7 - (x & 7))) & 1u;
        const KitRgbQuad& entry = bmp.palette.entries[index];
        out[0] = entry.red, out[1] = entry.green, out[2] = entry.blue;
    }
}

}  // namespace

int KitReadPlainBMP(KitSource& source, int bitsPerPixel, KitPixelBlock& block, KitPalette* palette)
{
    block.Release();
    PlainBmp bmp;
    if (const int error = ParsePlainBmp(source, bmp))
        return KitFail(error);
    if (bitsPerPixel != 24 && bitsPerPixel != bmp.bits)
        return KitFail(KIT_ERR_UNSUPPORTED);
    if (!block.Allocate(bmp.width, bmp.height, bitsPerPixel))
        return KitFail(KIT_ERR_MEMORY);
    std::vector<std::uint8_t> row(bmp.fileRowBytes);
    if (!source.Seek(bmp.pixelStart)) {
        block.Release();
        return KitFail(KIT_ERR_READ);
    }
    for (int y = 0; y < bmp.height; ++y) {
        if (source.Read(row.data(), row.size()) != row.size()) {
            block.Release();
            return KitFail(KIT_ERR_READ);
        }
        const int outRow = bmp.topDown ? y : bmp.height - 1 - y;
        StoreRow(bmp, row.data(), bitsPerPixel, block.pixels.get() + std::size_t(outRow) * block.RowBytes());
    }
    if (palette && bmp.bits <= 8)
        *palette = bmp.palette;
    source.Rewind();
    return KitFail(KIT_OK);
}
