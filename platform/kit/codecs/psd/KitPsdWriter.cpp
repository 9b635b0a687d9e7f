// PSD writing: an RGB composite at 8 bits per channel, each channel's rows run-length coded.

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/base/SizeLimits.h"
#include "platform/kit/KitError.h"
#include "platform/kit/KitParallel.h"
#include "platform/kit/codecs/psd/KitPackBits.h"
#include "platform/kit/codecs/psd/KitPsd.h"

namespace {

// Sides beyond this need the large document variant (version 2).
constexpr int kPsdMaxSide = 30000;
// Channel rows coded together: a few megabytes of slots, enough rows to share among threads.
constexpr int kBandRows = 512;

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
    void Bytes(const void* data, std::size_t size) { m_ok = m_destination.Write(data, size) && m_ok; }
    bool Ok() const { return m_ok; }

private:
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

void ChannelRow(const std::uint8_t* pixels, std::size_t stride, int width, int y, int channel, std::uint8_t* out)
{
    const std::uint8_t* in = pixels + std::size_t(y) * stride + channel;
    for (int x = 0; x < width; ++x, in += 3)
        out[x] = *in;
}

// Codes bands of channel rows (channel-major, as the file lists them) in parallel: each row
// into a slot of the largest size it can take, then the band's rows are closed up.
class BandCoder {
public:
    BandCoder(const std::uint8_t* pixels, int width, int height, std::size_t stride)
        : m_pixels(pixels), m_width(width), m_height(height), m_stride(stride),
          m_slot(KitPackBitsBound(std::size_t(width))), m_bytes(m_slot * kBandRows)
    {
    }

    // Codes rows first .. first + count - 1 and stores their sizes; the band's bytes follow.
    void Code(int first, int count, std::uint32_t* sizes)
    {
#pragma omp parallel if (KitWorthParallel(std::size_t(m_width) * std::size_t(count)))
        {
            std::vector<std::uint8_t> row(static_cast<std::size_t>(m_width));
#pragma omp for schedule(dynamic, 8)
            for (int i = 0; i < count; ++i) {
                const int r = first + i;
                ChannelRow(m_pixels, m_stride, m_width, r % m_height, r / m_height, row.data());
                sizes[i] = std::uint32_t(KitPackBits(row.data(), row.size(), m_bytes.data() + std::size_t(i) * m_slot));
            }
        }
        m_size = 0;
        for (int i = 0; i < count; ++i) {
            std::memmove(m_bytes.data() + m_size, m_bytes.data() + std::size_t(i) * m_slot, sizes[i]);
            m_size += sizes[i];
        }
    }

    const std::uint8_t* Data() const { return m_bytes.data(); }
    std::size_t Size() const { return m_size; }

private:
    const std::uint8_t* m_pixels;
    int m_width, m_height;
    std::size_t m_stride, m_slot;
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_size = 0;
};

void WriteHeader(BigEndianWriter& out, int width, int height, bool large)
{
    out.Bytes("8BPS", 4);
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

// The table of packed row sizes, stored before the rows.
std::vector<std::uint8_t> SizeTable(const std::vector<std::uint32_t>& sizes, bool large)
{
    std::vector<std::uint8_t> table;
    table.reserve(sizes.size() * (large ? 4 : 2));
    for (std::uint32_t size : sizes)
        for (int shift = large ? 24 : 8; shift >= 0; shift -= 8)
            table.push_back(std::uint8_t(size >> shift));
    return table;
}

int Write(KitDestination& destination, const std::uint8_t* pixels, int width, int height, std::size_t stride)
{
    const bool large = width > kPsdMaxSide || height > kPsdMaxSide;
    BigEndianWriter out(destination);
    WriteHeader(out, width, height, large);
    out.U16(1);  // run-length coded
    // The rows are coded once, band by band, straight to the file; the size table before them
    // is written as zeros and filled in at the end.
    std::vector<std::uint32_t> sizes(std::size_t(height) * 3);
    const std::uint64_t tableAt = destination.Position();
    const std::vector<std::uint8_t> zeros = SizeTable(sizes, large);
    out.Bytes(zeros.data(), zeros.size());
    BandCoder coder(pixels, width, height, stride);
    for (int first = 0; first < 3 * height && out.Ok(); first += kBandRows) {
        const int count = std::min(kBandRows, 3 * height - first);
        coder.Code(first, count, sizes.data() + first);
        out.Bytes(coder.Data(), coder.Size());
    }
    const std::vector<std::uint8_t> table = SizeTable(sizes, large);
    if (!out.Ok() || !destination.Seek(tableAt))
        return KIT_ERR_WRITE;
    out.Bytes(table.data(), table.size());
    return out.Ok() && destination.Seek(destination.Size()) ? KIT_OK : KIT_ERR_WRITE;
}

}  // namespace

int KitWritePSD(KitDestination& destination, const std::uint8_t* pixels, int width, int height, std::size_t stride,
                int bitsPerPixel)
{
    int error = KIT_OK;
    if (!pixels || bitsPerPixel != 24 || !CheckedPixelCount(width, height) || stride < std::size_t(width) * 3) {
        error = KIT_ERR_BAD_PARAM;
    } else {
        try {
            error = Write(destination, pixels, width, height, stride);
        } catch (const std::bad_alloc&) {
            error = KIT_ERR_MEMORY;
        }
    }
    return KitFail(error);
}
