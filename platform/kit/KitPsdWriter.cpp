// PSD writing: an RGB composite at 8 bits per channel, each channel's rows run-length coded.

#include <algorithm>
#include <new>
#include <vector>

#include "platform/base/SizeLimits.h"
#include "platform/kit/KitError.h"
#include "platform/kit/KitPackBits.h"
#include "platform/kit/KitParallel.h"
#include "platform/kit/KitPsd.h"

namespace {

// Sides beyond this need the large document variant (version 2).
constexpr int kPsdMaxSide = 30000;

// Writes integers most significant byte first, as PSD stores them, and remembers whether any write
// to the destination has failed since construction.
class BigEndianWriter {
public:
    explicit BigEndianWriter(KitDestination& destination) : m_destination(destination) {}
    void U16(std::uint32_t value) { Put(value, 2); }
    void U32(std::uint32_t value) { Put(value, 4); }
    void U64(std::uint64_t value)
    {
        U32(std::uint32_t(value >> 32));
        U32(std::uint32_t(value));
    }
    // The destination write is made before m_ok is consulted, so later writes still go out after a
    // failure, but Ok stays false once any write fails.
    void Bytes(const void* data, std::size_t size) { m_ok = m_destination.Write(data, size) && m_ok; }
    bool Ok() const { return m_ok; }

private:
    // Emits the low `bytes` bytes of value, highest first: with bytes 2 and value 0x1234 the
    // output is 0x12 then 0x34.
    void Put(std::uint32_t value, int bytes)
    {
        std::uint8_t out[4];
        for (int i = 0; i < bytes; ++i)
            out[i] = std::uint8_t(value >> (8 * (bytes - 1 - i)));
        Bytes(out, std::size_t(bytes));
    }

    KitDestination& m_destination;
    bool m_ok = true;
};

// Copies channel `channel` of row y into out, stepping 3 bytes per pixel, so pixels are read as
// three interleaved bytes each.
void ChannelRow(const std::uint8_t* pixels, std::size_t stride, int width, int y, int channel, std::uint8_t* out)
{
    const std::uint8_t* in = pixels + std::size_t(y) * stride + channel;
    for (int x = 0; x < width; ++x, in += 3)
        out[x] = *in;
}

// Packed size of every row of every channel, channel-major as the file lists them.
std::vector<std::uint32_t> PackedRowSizes(const std::uint8_t* pixels, int width, int height, std::size_t stride)
{
    std::vector<std::uint32_t> sizes(std::size_t(height) * 3);
#pragma omp parallel if (KitWorthParallel(std::size_t(width) * std::size_t(height)))
    {
        // Each thread gets its own row and packed buffers; only sizes is shared, and each r writes
        // a distinct element of it.
        std::vector<std::uint8_t> row(static_cast<std::size_t>(width)), packed;
#pragma omp for schedule(static)
        // Index r covers all 3 × height rows: with height 100, r 150 is channel 1, row 50,
        // matching the channel-major order of sizes.
        for (int r = 0; r < 3 * height; ++r) {
            ChannelRow(pixels, stride, width, r % height, r / height, row.data());
            packed.clear();
            sizes[std::size_t(r)] = std::uint32_t(KitPackBits(row.data(), row.size(), packed));
        }
    }
    return sizes;
}

void WriteHeader(BigEndianWriter& out, int width, int height, bool large)
{
    out.Bytes("8BPS", 4);
    // Version 2 also widens the row byte counts and the layer section length written after this
    // header.
    out.U16(large ? 2 : 1);
    const std::uint8_t reserved[6] = {};
    out.Bytes(reserved, sizeof reserved);
    out.U16(3);  // channels
    out.U32(std::uint32_t(height));
    out.U32(std::uint32_t(width));
    out.U16(8);  // bits per channel
    out.U16(KIT_PSD_RGB);
    out.U32(0);  // colour mode data
    out.U32(0);  // image resources
    if (large)
        out.U64(0);  // layer and mask information
    else
        out.U32(0);
}

int Write(KitDestination& destination, const std::uint8_t* pixels, int width, int height, std::size_t stride)
{
    const bool large = width > kPsdMaxSide || height > kPsdMaxSide;
    // Every row's packed size is needed first because the file lists all counts before any row
    // data; the rows are packed a second time below instead of all being kept in memory.
    const std::vector<std::uint32_t> sizes = PackedRowSizes(pixels, width, height, stride);
    BigEndianWriter out(destination);
    WriteHeader(out, width, height, large);
    out.U16(1);  // run-length coded
    for (std::uint32_t size : sizes)
        large ? out.U32(size) : out.U16(size);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width)), packed;
    // Stops packing once a write has failed; the result is then KIT_ERR_WRITE.
    for (int r = 0; r < 3 * height && out.Ok(); ++r) {
        ChannelRow(pixels, stride, width, r % height, r / height, row.data());
        packed.clear();
        KitPackBits(row.data(), row.size(), packed);
        out.Bytes(packed.data(), packed.size());
    }
    return out.Ok() ? KIT_OK : KIT_ERR_WRITE;
}

}  // namespace

int KitWritePSD(KitDestination& destination, const std::uint8_t* pixels, int width, int height, std::size_t stride,
                int bitsPerPixel)
{
    int error = KIT_OK;
    // Only 24-bit input is accepted, and each row must span at least width × 3 bytes.
    if (!pixels || bitsPerPixel != 24 || !CheckedPixelCount(width, height) || stride < std::size_t(width) * 3) {
        error = KIT_ERR_BAD_PARAM;
    } else {
        try {
            // The vectors allocated while writing can throw std::bad_alloc, which becomes
            // KIT_ERR_MEMORY.
            error = Write(destination, pixels, width, height, stride);
        } catch (const std::bad_alloc&) {
            error = KIT_ERR_MEMORY;
        }
    }
    return KitFail(error);
}
