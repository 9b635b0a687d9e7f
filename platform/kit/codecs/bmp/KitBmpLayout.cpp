/*
 * Reads a BMP's 14-byte file header and 40-byte information header into a KitBmpLayout. It checks
 * that the bit depth suits the compression and that the pixel data can lie inside the file. It
 * then fills in either the palette (1, 4 and 8 bits) or the channel masks (16 and 32 bits).
 * KitParseBmpLayout runs these steps in that order, and CodingFits also records run-length coding
 * in the layout. The source is rewound first and left wherever the last read stopped, so a reader
 * must seek to pixelStart itself.
 */
#include "platform/kit/codecs/bmp/KitBmpLayout.h"

#include "platform/base/SizeLimits.h"
#include "platform/kit/KitError.h"
#include "platform/kit/io/KitByteOrder.h"

namespace {

constexpr std::uint32_t kFileHeaderBytes = 14, kInfoHeaderBytes = 40;
// A run-length stream covers at most this many pixels a byte of its file, as the library's
// reads are held to; a real one covers far fewer.
constexpr std::uint64_t kMaxRlePixelsPerByte = 4096;
// Values of the compression field at offset 30: uncompressed, 8-bit run-length, 4-bit run-length
// and bit fields.
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;

// The palette starts right after the information header, at 14 + headerBytes, four bytes an entry;
// the first three bytes of each entry are kept and the fourth is stored as 0.
int ReadPalette(KitSource& source, std::uint32_t headerBytes, std::uint32_t used, KitBmpLayout& layout)
{
    // used is the header's colours-used count, and 0 means the full table. A 4-bit file with 0
    // reads 16 entries; one with 20 is refused as corrupt, since 20 exceeds 16.
    const std::uint32_t count = used != 0 ? used : (1u << layout.bits);
    if (count > (1u << layout.bits))
        return KIT_ERR_CORRUPT;
    // Only indexed files reach here, where bits is 1, 4 or 8, so count is at most 256.
    std::uint8_t table[4 * kKitPaletteSize];
    if (!source.Seek(kFileHeaderBytes + std::uint64_t(headerBytes)) || source.Read(table, 4 * count) != 4 * count)
        return KIT_ERR_READ;
    for (std::uint32_t i = 0; i < count; ++i)
        layout.palette.entries[i] = {table[4 * i], table[4 * i + 1], table[4 * i + 2], 0};
    layout.palette.count = int(count);
    return KIT_OK;
}

// Bit-field masks follow a 40-byte header and sit in the same place inside longer ones.
int ReadMasks(KitSource& source, std::uint32_t compression, KitBmpLayout& layout)
{
    std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (layout.bits == 32)
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    // With bit-fields compression the red, green and blue masks replace the defaults, read as
    // little-endian words at offset 54.
    if (compression == kBitFields) {
        std::uint8_t bytes[12];
        if (!source.Seek(kFileHeaderBytes + kInfoHeaderBytes) || source.Read(bytes, sizeof bytes) != sizeof bytes)
            return KIT_ERR_READ;
        for (int i = 0; i < 3; ++i)
            masks[i] = KitLe32(bytes + 4 * i);
    }
    layout.red = KitBmpChannel::FromMask(masks[0]);
    layout.green = KitBmpChannel::FromMask(masks[1]);
    layout.blue = KitBmpChannel::FromMask(masks[2]);
    // Set only for the standard 8-8-8 masks at 32 bits, whether defaulted or read, so the reader
    // can take B, G, R straight from the bytes.
    layout.byteChannels = layout.bits == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF;
    return KIT_OK;
}

// Accepts each compression only with its allowed bit depths. For run-length coding it also sets
// layout.coding, even when the depth is then refused; for the others it leaves coding as the
// caller's layout had it, kPlain by default.
bool CodingFits(std::uint32_t compression, int bits, KitBmpLayout& layout)
{
    switch (compression) {
    case kRgb: return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    case kRle8: layout.coding = KitBmpCoding::kRle8; return bits == 8;
    case kRle4: layout.coding = KitBmpCoding::kRle4; return bits == 4;
    case kBitFields: return bits == 16 || bits == 32;
    default: return false;
    }
}

}  // namespace

// shift counts the zero bits above the mask's top set bit, so mask << shift puts that bit at bit
// 31, and run counts the set bits that follow it. Mask 0x7C00 gives shift 17 and run 5; 0xFF0000
// gives shift 8 and run 8, so eightBits is set.
KitBmpChannel KitBmpChannel::FromMask(std::uint32_t mask)
{
    KitBmpChannel channel;
    channel.mask = mask;
    // A zero mask keeps shift 0; the loop below would never end on it.
    if (mask == 0)
        return channel;
    while (((mask << channel.shift) & 0x80000000u) == 0)
        ++channel.shift;
    int run = 0;
    // The shift + run < 32 test stops at bit 0, so mask 0xFF (shift 24, run 8) never shifts by 32.
    while (channel.shift + run < 32 && ((mask << (channel.shift + run)) & 0x80000000u) != 0)
        ++run;
    channel.eightBits = run == 8;
    return channel;
}

int KitParseBmpLayout(KitSource& source, KitBmpLayout& layout)
{
    std::uint8_t h[kFileHeaderBytes + kInfoHeaderBytes];
    // The header read starts at the beginning whatever the source's position; a file shorter than
    // 54 bytes gives KIT_ERR_READ.
    if (!source.Rewind() || source.Read(h, sizeof h) != sizeof h)
        return KIT_ERR_READ;
    // The information header's own size: under 40 is a header this parser does not read, and it
    // cannot exceed the file.
    const std::uint32_t headerBytes = KitLe32(h + 14);
    if (h[0] != 'B' || h[1] != 'M' || headerBytes < kInfoHeaderBytes || headerBytes > source.Size())
        return KIT_ERR_UNSUPPORTED;
    // Signed 32-bit fields held in 64 bits, so negating the smallest height cannot overflow.
    const std::int64_t width = KitLeI32(h + 18), height = KitLeI32(h + 22);
    const std::uint32_t compression = KitLe32(h + 30);
    layout.bits = int(KitLe16(h + 28));
    if (!CodingFits(compression, layout.bits, layout))
        return KIT_ERR_UNSUPPORTED;
    // Zero or negative width, zero height and a size CheckedPixelCount refuses all report
    // KIT_ERR_TOO_LARGE.
    if (width <= 0 || height == 0 || !CheckedPixelCount(width, height < 0 ? -height : height))
        return KIT_ERR_TOO_LARGE;
    layout.width = int(width);
    layout.height = int(height < 0 ? -height : height);
    layout.topDown = height < 0;
    if (layout.topDown && compression != kRgb)
        return KIT_ERR_CORRUPT;  // only uncompressed files may be top-down, the library holds
    layout.pixelStart = KitLe32(h + 10);
    if (layout.coding == KitBmpCoding::kPlain) {
        // File rows are padded to multiples of four bytes: 3 pixels at 24 bits take (72 + 31) / 32
        // * 4 = 12 bytes, and 5 pixels at 1 bit take 4.
        layout.fileRowBytes = (std::size_t(layout.width) * std::size_t(layout.bits) + 31) / 32 * 4;
        const std::uint64_t end = std::uint64_t(layout.pixelStart) + std::uint64_t(layout.fileRowBytes) * std::uint64_t(layout.height);
        if (end > source.Size())
            return KIT_ERR_READ;
    } else if (layout.pixelStart >= source.Size()) {
        return KIT_ERR_READ;
    } else if (std::uint64_t(layout.width) * std::uint64_t(layout.height) > source.Size() * kMaxRlePixelsPerByte) {
        return KIT_ERR_CORRUPT;  // a few bytes promising a huge picture: refused before allocating it
    }
    // The colours-used count sits at offset 46; 24-bit pixels below need neither palette nor
    // masks.
    if (layout.Indexed())
        return ReadPalette(source, headerBytes, KitLe32(h + 46), layout);
    return layout.bits == 24 ? KIT_OK : ReadMasks(source, compression, layout);
}
