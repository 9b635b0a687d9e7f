/*
 * Writes 24-bit R, G, B pixels, given top row first, as an uncompressed BMP. Headers builds the
 * 54-byte file and information headers. Write turns rows into B, G, R order, bottom row first,
 * pads each to four bytes and sends them in blocks of about 4 MiB through one reused buffer.
 * KitWriteBMP checks the arguments and turns an allocation failure into KIT_ERR_MEMORY.
 */
#include <algorithm>
#include <new>
#include <vector>

#include "platform/base/SizeLimits.h"
#include "platform/kit/KitError.h"
#include "platform/kit/codecs/KitBgrRow.h"
#include "platform/kit/codecs/bmp/KitBmp.h"
#include "platform/kit/io/KitByteOrder.h"

namespace {

constexpr std::uint32_t kFileHeaderBytes = 14, kInfoHeaderBytes = 40;
constexpr std::uint32_t kPixelStart = kFileHeaderBytes + kInfoHeaderBytes;
constexpr std::int32_t kDefaultPerMetre = 75 * 39;
// Rows go out in blocks of about this many bytes: few calls, and never a second copy of a
// large picture.
constexpr std::size_t kBlockBytes = std::size_t(4) << 20;

std::vector<std::uint8_t> Headers(int width, int height, std::uint32_t imageBytes, const KitResolution* resolution)
{
    // Only a resolution with unit 1 is written as given; none, or any other unit, writes
    // kDefaultPerMetre on both axes.
    const bool perMetre = resolution && resolution->unit == 1;
    std::vector<std::uint8_t> out = {'B', 'M'};
    // File size field: headers plus padded pixel bytes.
    KitPutLe32(out, kPixelStart + imageBytes);
    KitPutLe32(out, 0);  // reserved
    KitPutLe32(out, kPixelStart);
    KitPutLe32(out, kInfoHeaderBytes);
    KitPutLe32(out, std::uint32_t(width));
    KitPutLe32(out, std::uint32_t(height));  // positive: bottom row first
    KitPutLe16(out, 1);                      // planes
    KitPutLe16(out, 24);
    KitPutLe32(out, 0);  // no compression
    KitPutLe32(out, imageBytes);
    KitPutLe32(out, std::uint32_t(perMetre ? resolution->x : kDefaultPerMetre));
    KitPutLe32(out, std::uint32_t(perMetre ? resolution->y : kDefaultPerMetre));
    KitPutLe32(out, 0);  // colours used
    KitPutLe32(out, 0);  // important colours
    return out;
}

int Write(KitDestination& destination, const std::uint8_t* pixels, int width, int height,
          const KitResolution* resolution)
{
    const std::size_t rowBytes = std::size_t(width) * 3;
    // Stride rounded up to four bytes: width 5 takes 15 bytes and is stored in 16.
    const std::size_t storedBytes = (rowBytes + 3) & ~std::size_t(3);
    const std::vector<std::uint8_t> headers =
        Headers(width, height, std::uint32_t(storedBytes * std::size_t(height)), resolution);
    if (!destination.Write(headers.data(), headers.size()))
        return KIT_ERR_WRITE;
    // At least one row a block even when a row exceeds kBlockBytes, and at most the whole picture:
    // width 1000 stores 3000 bytes a row, so 1398 rows a block.
    const int blockRows = int(std::clamp<std::size_t>(kBlockBytes / storedBytes, 1, std::size_t(height)));
    std::vector<std::uint8_t> block(storedBytes * std::size_t(blockRows), 0);  // padding stays zero
    for (int first = 0; first < height; first += blockRows) {
        const int rows = std::min(blockRows, height - first);
        for (int i = 0; i < rows; ++i) {
            // Block row i holds picture row height - 1 - (first + i), so the bottom row goes out
            // first.
            const int y = height - 1 - (first + i);
            KitRgbToBgr(pixels + std::size_t(y) * rowBytes, width, block.data() + std::size_t(i) * storedBytes);
        }
        if (!destination.Write(block.data(), storedBytes * std::size_t(rows)))
            return KIT_ERR_WRITE;
    }
    return KIT_OK;
}

}  // namespace

int KitWriteBMP(KitDestination& destination, const std::uint8_t* pixels, int width, int height,
                const KitResolution* resolution)
{
    // A null pixel pointer or a size CheckedPixelCount refuses gives KIT_ERR_BAD_PARAM before
    // anything is written.
    if (!pixels || !CheckedPixelCount(width, height))
        return KitFail(KIT_ERR_BAD_PARAM);
    try {
        return KitFail(Write(destination, pixels, width, height, resolution));
    } catch (const std::bad_alloc&) {
        return KitFail(KIT_ERR_MEMORY);
    }
}
