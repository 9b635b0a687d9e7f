// EMF writing: a header, one StretchDIBits record holding the picture as a 24-bit DIB at
// 96 dpi, and the end record.

#include <new>
#include <vector>

#include "platform/base/SizeLimits.h"
#include "platform/kit/KitError.h"
#include "platform/kit/codecs/KitDib.h"
#include "platform/kit/codecs/emf/KitEmf.h"
#include "platform/kit/io/KitByteOrder.h"

namespace {

// A reference device of exactly 96 pixels per inch on both axes.
constexpr std::uint32_t kDevicePixels[2] = {1920, 1440};
// 1920 pixels over 508 mm and 1440 over 381 mm are both 96 / 25.4 pixels per millimetre, so the
// picture's pixels map to 96 dpi.
constexpr std::uint32_t kDeviceMillimetres[2] = {508, 381};
// The header exactly as HeaderAndBlit writes it, up to the micrometre size; kBlitFixedBytes is the
// StretchDIBits record up to its BITMAPINFO, which starts at that offset.
constexpr std::uint32_t kHeaderBytes = 108;
constexpr std::uint32_t kBlitFixedBytes = 80;
constexpr std::uint32_t kEofBytes = 20;

void PutRect(std::vector<std::uint8_t>& out, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    for (std::int32_t v : {left, top, right, bottom})
        KitPutLe32(out, std::uint32_t(v));
}

// Hundredths of a millimetre for a length in 96-dpi pixels.
std::int32_t ToFrameUnits(int pixels)
{
    // Widened to 64 bits before multiplying, with half of 96 added to round: 100 pixels give
    // (254000 + 48) / 96 = 2646.
    return std::int32_t((std::int64_t(pixels) * 2540 + 48) / 96);
}

std::vector<std::uint8_t> HeaderAndBlit(int width, int height, std::uint32_t bitsBytes)
{
    // The 40 is the BITMAPINFOHEADER that sits between the fixed part and the bits.
    const std::uint32_t blitBytes = kBlitFixedBytes + 40 + bitsBytes;
    std::vector<std::uint8_t> out;
    KitPutLe32(out, 1);  // header record
    KitPutLe32(out, kHeaderBytes);
    // Bounds are inclusive, so the last pixel is width - 1.
    PutRect(out, 0, 0, width - 1, height - 1);
    PutRect(out, 0, 0, ToFrameUnits(width), ToFrameUnits(height));
    KitPutLe32(out, 0x464D4520);  // " EMF"
    KitPutLe32(out, 0x00010000);  // version
    // The whole file: header, blit and end record, also the count of records below.
    KitPutLe32(out, kHeaderBytes + blitBytes + kEofBytes);
    KitPutLe32(out, 3);  // records
    KitPutLe16(out, 1);  // handles (the reserved one)
    KitPutLe16(out, 0);
    KitPutLe32(out, 0);  // no description
    KitPutLe32(out, 0);
    KitPutLe32(out, 0);  // no palette
    KitPutLe32(out, kDevicePixels[0]);
    KitPutLe32(out, kDevicePixels[1]);
    KitPutLe32(out, kDeviceMillimetres[0]);
    KitPutLe32(out, kDeviceMillimetres[1]);
    KitPutLe32(out, 0);  // no pixel format
    KitPutLe32(out, 0);
    KitPutLe32(out, 0);  // not OpenGL
    KitPutLe32(out, kDeviceMillimetres[0] * 1000);
    KitPutLe32(out, kDeviceMillimetres[1] * 1000);

    KitPutLe32(out, 81);  // StretchDIBits
    KitPutLe32(out, blitBytes);
    // The same inclusive bounds as the header, since the single blit covers the picture.
    PutRect(out, 0, 0, width - 1, height - 1);
    for (std::int32_t v : {0, 0, 0, 0, width, height})  // destination and source corners, source size
        KitPutLe32(out, std::uint32_t(v));
    KitPutLe32(out, kBlitFixedBytes);       // BITMAPINFO offset and size
    KitPutLe32(out, 40);
    KitPutLe32(out, kBlitFixedBytes + 40);  // bits offset and size
    KitPutLe32(out, bitsBytes);
    KitPutLe32(out, 0);           // RGB colours
    KitPutLe32(out, 0x00CC0020);  // copy
    // The destination size equals the source size, so the picture is copied without stretching.
    KitPutLe32(out, std::uint32_t(width));
    KitPutLe32(out, std::uint32_t(height));
    KitAppendDib24Header(out, width, height);
    return out;
}

std::vector<std::uint8_t> EndRecord()
{
    std::vector<std::uint8_t> out;
    // The end record: no palette entries, the palette offset just past the fixed fields, and the
    // record size repeated last.
    for (std::uint32_t v : {14u, kEofBytes, 0u, 16u, kEofBytes})
        KitPutLe32(out, v);
    return out;
}

int Write(KitDestination& destination, const std::uint8_t* pixels, int width, int height, std::size_t stride)
{
    // Each DIB row is padded to four bytes: a width of 5 gives 15 bytes, padded to 16.
    const std::size_t rowBytes = (std::size_t(width) * 3 + 3) / 4 * 4;
    const std::uint64_t bitsBytes = std::uint64_t(rowBytes) * std::uint64_t(height);
    // The margin keeps the file size written into the header, 248 bytes plus the bits, within 32
    // bits.
    if (bitsBytes > 0xFFFFFFFFu - 1024)
        return KIT_ERR_TOO_LARGE;
    const std::vector<std::uint8_t> head = HeaderAndBlit(width, height, std::uint32_t(bitsBytes));
    bool ok = destination.Write(head.data(), head.size());
    std::vector<std::uint8_t> row;
    // A DIB stores rows bottom-up, so the last source row goes first; one row is built at a time,
    // never the whole picture.
    for (int y = height - 1; y >= 0 && ok; --y) {  // bottom-up rows
        row.clear();
        KitAppendDib24Rows(row, pixels + std::size_t(y) * stride, width, 1, stride);
        ok = destination.Write(row.data(), row.size());
    }
    const std::vector<std::uint8_t> tail = EndRecord();
    // Once a write has failed, the end record is not attempted.
    ok = ok && destination.Write(tail.data(), tail.size());
    return ok ? KIT_OK : KIT_ERR_WRITE;
}

}  // namespace

int KitWriteEMF(KitDestination& destination, const std::uint8_t* pixels, int width, int height, std::size_t stride,
                int bitsPerPixel, int)
{
    int error = KIT_ERR_BAD_PARAM;
    // The stride must cover a row of three bytes per pixel.
    if (pixels && bitsPerPixel == 24 && CheckedPixelCount(width, height) && stride >= std::size_t(width) * 3) {
        try {
            error = Write(destination, pixels, width, height, stride);
        } catch (const std::bad_alloc&) {
            error = KIT_ERR_MEMORY;
        }
    }
    return KitFail(error);
}
