// The kit's own reader of BMP files, for pictures too large for GraphicsMagick's pixel cache:
// uncompressed rows go straight from the file into the block one row at a time, run-length
// coded pixels are decoded straight into it. Pixels come out exactly as the library gives them.

#include <cstring>
#include <vector>

#include "platform/base/WorkMeter.h"
#include "platform/kit/KitError.h"
#include "platform/kit/codecs/bmp/KitBmp.h"
#include "platform/kit/codecs/bmp/KitBmpIndexWriter.h"
#include "platform/kit/codecs/bmp/KitBmpLayout.h"
#include "platform/kit/codecs/bmp/KitBmpRleDecoder.h"
#include "platform/kit/io/KitByteOrder.h"
#include "platform/kit/pixels/KitQuantize.h"

namespace {

// Pixel x's palette index in a packed file row: a whole byte at 8 bits, high nibble first at 4
// bits, otherwise one bit from the most significant end, so x = 3 at 1 bit is bit 4 of byte 0.
unsigned IndexAt(const std::uint8_t* in, int bits, int x)
{
    switch (bits) {
    case 8: return in[x];
    case 4: return (x & 1) ? in[x >> 1] & 0x0Fu : unsigned(in[x >> 1] >> 4);
    default: return (in[x >> 3] >> (7 - (x & 7))) & 1u;
    }
}

// False when an index is past the palette: the library refuses such a file.
bool StoreIndexedRow(const KitBmpLayout& bmp, const std::uint8_t* in, int outBits, std::uint8_t* out)
{
    const int width = bmp.width;
    // A 1-bit file read at 1 bit keeps its packed bits, (width + 7) / 8 bytes a row.
    if (outBits == 1) {
        const std::size_t bytes = (std::size_t(width) + 7) / 8;
        std::memcpy(out, in, bytes);
        if (width % 8 != 0)  // the bits past the last pixel are clear
            out[bytes - 1] &= std::uint8_t(0xFF00 >> (width % 8));
        // With fewer than two palette entries any set bit is an index past the palette.
        if (bmp.palette.count < 2)
            for (int x = 0; x < width; ++x)
                if (IndexAt(in, 1, x) != 0)
                    return false;
        return true;
    }
    for (int x = 0; x < width; ++x) {
        const unsigned index = IndexAt(in, bmp.bits, x);
        if (int(index) >= bmp.palette.count)
            return false;
        // At 8 bits the index itself is stored; at 24 bits its palette entry is expanded to R, G,
        // B.
        if (outBits == 8) {
            out[x] = std::uint8_t(index);
            continue;
        }
        const KitRgbQuad& entry = bmp.palette.entries[index];
        out[3 * x] = entry.red, out[3 * x + 1] = entry.green, out[3 * x + 2] = entry.blue;
    }
    return true;
}

void StoreColourRow(const KitBmpLayout& bmp, const std::uint8_t* in, std::uint8_t* out)
{
    const int width = bmp.width;
    // 24-bit pixels and 32-bit pixels with the standard masks lie in the file as B, G, R (one more
    // byte at 32 bits), so they are swapped into R, G, B with a step of 3 or 4 bytes.
    if (bmp.bits == 24 || bmp.byteChannels) {
        const int step = bmp.bits / 8;
        for (int x = 0; x < width; ++x, in += step, out += 3)
            out[0] = in[2], out[1] = in[1], out[2] = in[0];
        return;
    }
    // Other 16- and 32-bit pixels go through each channel's mask, shift and scale.
    for (int x = 0; x < width; ++x, out += 3) {
        const std::uint32_t pixel = bmp.bits == 16 ? KitLe16(in + 2 * x) : KitLe32(in + 4 * x);
        out[0] = bmp.red.Scale(pixel), out[1] = bmp.green.Scale(pixel), out[2] = bmp.blue.Scale(pixel);
    }
}

// Reads file rows one at a time from where ReadInto left the source, at pixelStart; each row's
// padding is read with it and ignored. Each row is charged its byte count before reading, and a
// stop gives the meter's error.
int ReadRows(KitSource& source, const KitBmpLayout& bmp, KitPixelBlock& block, CWorkMeter& meter)
{
    std::vector<std::uint8_t> row(bmp.fileRowBytes);
    for (int y = 0; y < bmp.height; ++y) {
        if (!meter.Charge(row.size()))
            return KitWorkStopError(meter.Stop());
        if (source.Read(row.data(), row.size()) != row.size())
            return KIT_ERR_READ;
        // File rows run bottom first unless topDown: with height 4, file row 0 goes to block row
        // 3.
        const int outRow = bmp.topDown ? y : bmp.height - 1 - y;
        std::uint8_t* out = block.pixels.get() + std::size_t(outRow) * block.RowBytes();
        if (!bmp.Indexed())
            StoreColourRow(bmp, row.data(), out);
        else if (!StoreIndexedRow(bmp, row.data(), block.bitsPerPixel, out))
            return KIT_ERR_CORRUPT;
    }
    return KIT_OK;
}

int ReadRunLengths(KitSource& source, const KitBmpLayout& bmp, KitPixelBlock& block, CWorkMeter& meter)
{
    CKitBmpIndexWriter writer(block, bmp.palette);
    // The block is cleared through the writer before decoding, since end-of-line and delta escapes
    // skip pixels the stream never writes.
    writer.Clear();
    CKitBmpRleDecoder decoder(source, bmp, meter);
    return decoder.Decode(writer);
}

// Any file comes out at 24 or 8 bits (indices, or true colour reduced to a palette), and a
// 1-bit file at 1 bit.
bool OutputFits(const KitBmpLayout& bmp, int bitsPerPixel)
{
    return bitsPerPixel == 24 || bitsPerPixel == 8 || (bitsPerPixel == 1 && bmp.bits == 1);
}

int ReadInto(KitSource& source, const KitBmpLayout& bmp, KitPixelBlock& block)
{
    CWorkMeterScope scope;
    CWorkMeter& meter = scope.Meter();
    // The meter is given the picture's pixel count before any work is charged.
    meter.AllowPicture(std::size_t(bmp.width) * std::size_t(bmp.height));
    if (!source.Seek(bmp.pixelStart))
        return KIT_ERR_READ;
    return bmp.coding == KitBmpCoding::kPlain ? ReadRows(source, bmp, block, meter)
                                              : ReadRunLengths(source, bmp, block, meter);
}

int ReadAt(KitSource& source, const KitBmpLayout& bmp, int bitsPerPixel, KitPixelBlock& block)
{
    if (!block.Allocate(bmp.width, bmp.height, bitsPerPixel))
        return KIT_ERR_MEMORY;
    return ReadInto(source, bmp, block);
}

// A true-colour file asked for at 8 bits is reduced to a palette, as the library's read is.
int ReadReduced(KitSource& source, const KitBmpLayout& bmp, KitPixelBlock& block, KitPalette& palette)
{
    KitPixelBlock rgb;
    // The file is read at 24 bits into a temporary block and then quantized into the 8-bit block;
    // both are held at once.
    if (const int error = ReadAt(source, bmp, 24, rgb))
        return error;
    if (!block.Allocate(bmp.width, bmp.height, 8))
        return KIT_ERR_MEMORY;
    if (!KitQuantizeTo8(rgb.pixels.get(), bmp.width, bmp.height, rgb.RowBytes(), kKitPaletteSize,
                        palette.entries.data(), &palette.count, block.pixels.get(), block.RowBytes()))
        return KitGetLastError() ? KitGetLastError() : KIT_ERR_MEMORY;
    return KIT_OK;
}

}  // namespace

// True for files this reader can give at the asked depth and also for files the parser rejects
// with anything but KIT_ERR_UNSUPPORTED, so a corrupt, short or oversized BMP still comes here and
// KitReadPlainBMP reports its error. The source is rewound for whichever reader follows.
bool KitPlainBmpReads(KitSource& source, int bitsPerPixel)
{
    KitBmpLayout bmp;
    const int error = KitParseBmpLayout(source, bmp);
    source.Rewind();
    return error != KIT_ERR_UNSUPPORTED && (error != KIT_OK || OutputFits(bmp, bitsPerPixel));
}

int KitReadPlainBMP(KitSource& source, int bitsPerPixel, KitPixelBlock& block, KitPalette* palette)
{
    // Released first so every failure leaves the block empty.
    block.Release();
    KitBmpLayout bmp;
    if (const int error = KitParseBmpLayout(source, bmp))
        return KitFail(error);
    if (!OutputFits(bmp, bitsPerPixel))
        return KitFail(KIT_ERR_UNSUPPORTED);
    KitPalette reduced;
    // Indexed files at any allowed depth and true colour at 24 bits are read directly; true colour
    // asked for at 8 bits is reduced to a palette.
    const int error = bmp.Indexed() || bitsPerPixel == 24 ? ReadAt(source, bmp, bitsPerPixel, block)
                                                           : ReadReduced(source, bmp, block, reduced);
    source.Rewind();
    if (error != KIT_OK) {
        block.Release();
        return KitFail(error);
    }
    // A palette is returned only for 8- and 1-bit output: the file's own for indexed files, the
    // reduced one otherwise.
    if (palette && bitsPerPixel < 24)
        *palette = bmp.Indexed() ? bmp.palette : reduced;
    return KitFail(KIT_OK);
}
