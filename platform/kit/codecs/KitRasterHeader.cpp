/*
 * Fills a KitImageInfo for BMP, PCX and TGA files from at most their first 128 bytes, without
 * decoding pixels. Each getter clears the info, reads the header once (rewinding before and
 * after), pulls fields through zero-past-end accessors and hands width, height, depth and the byte
 * count its fields need to Finish, which validates and reports.
 */
#include "platform/kit/codecs/KitRasterHeader.h"

#include <cstdint>
#include <cstdlib>

#include "platform/base/SizeLimits.h"
#include "platform/kit/KitError.h"

namespace {

struct Header {
    std::uint8_t bytes[128] = {};
    std::size_t size = 0;

    unsigned U8(std::size_t o) const { return o < size ? bytes[o] : 0; }
    unsigned Le16(std::size_t o) const { return U8(o) | (U8(o + 1) << 8); }
    std::int32_t Le32(std::size_t o) const { return std::int32_t(Le16(o) | (std::uint32_t(Le16(o + 2)) << 16)); }
};

Header ReadHeader(KitSource& source)
{
    Header header;
    source.Rewind();
    header.size = source.Read(header.bytes, sizeof header.bytes);
    source.Rewind();
    return header;
}

// Shortness or a non-positive depth is checked before the size limit; either failure clears info,
// resolution included, and records the error.
int Finish(KitImageInfo& info, std::int64_t width, std::int64_t height, int bits, std::size_t needed, std::size_t got)
{
    if (got < needed || bits <= 0) {
        info = KitImageInfo();
        KitSetLastError(KIT_ERR_CORRUPT);
        return KIT_ERR_CORRUPT;
    }
    if (!CheckedPixelCount(width, height)) {
        info = KitImageInfo();
        KitSetLastError(KIT_ERR_TOO_LARGE);
        return KIT_ERR_TOO_LARGE;
    }
    info.width = int(width);
    info.height = int(height);
    info.bitsPerPixel = bits;
    KitSetLastError(KIT_OK);
    return KIT_OK;
}

}  // namespace

int KitGetBmpInfo(KitSource& source, KitImageInfo& info)
{
    info = KitImageInfo();
    const Header h = ReadHeader(source);
    if (h.U8(0) != 'B' || h.U8(1) != 'M')
        return Finish(info, 0, 0, 0, 1, 0);
    if (h.Le32(14) == 12)  // OS/2 core header: 16-bit sizes, no resolution
        return Finish(info, h.Le16(18), h.Le16(20), int(h.Le16(24)), 26, h.size);
    info.resolution = {h.Le32(38), h.Le32(42), 1};
    // A negative height marks a top-down file; abs is taken in 64 bits so INT32_MIN cannot
    // overflow.
    return Finish(info, h.Le32(18), std::abs(std::int64_t(h.Le32(22))), int(h.Le16(28)), 46, h.size);
}

int KitGetPcxInfo(KitSource& source, KitImageInfo& info)
{
    info = KitImageInfo();
    const Header h = ReadHeader(source);
    // PCX stores inclusive window bounds: Xmin 0 and Xmax 639 give width 640.
    const std::int64_t width = std::int64_t(h.Le16(8)) - h.Le16(4) + 1;
    const std::int64_t height = std::int64_t(h.Le16(10)) - h.Le16(6) + 1;
    // Depth is bits per plane times planes, e.g. 8 × 3 = 24; without the 0x0A marker got is 0, so
    // the header counts as short.
    return Finish(info, width, height, int(h.U8(3) * h.U8(65)), 128, h.U8(0) == 0x0A ? h.size : 0);
}

int KitGetTgaInfo(KitSource& source, KitImageInfo& info)
{
    info = KitImageInfo();
    const Header h = ReadHeader(source);
    const unsigned type = h.U8(2);
    // Colour-mapped types 1 and 9 report 8 bits for their indices instead of the depth byte.
    const int bits = (type == 1 || type == 9) ? 8 : int(h.U8(16));
    return Finish(info, h.Le16(12), h.Le16(14), bits, 18, h.size);
}
