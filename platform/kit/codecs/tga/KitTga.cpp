/*
 * Reads and writes TGA pictures. LoadFile reads the header, identification and colour map into
 * memory and checks that the file is long enough for the pixel data. ReadAt then streams the
 * pixels through PixelRows, and ConvertRow turns each stored row into the output depth. Rows are
 * placed bottom-first unless the descriptor says otherwise, and mirrored when stored right to
 * left. A true-colour file asked for at 8 bits is decoded at 24 bits and then quantised. Writing
 * builds the header and colour map, then appends each row as B, G, R or as an index, packed when
 * asked, and flushes the buffer in pieces of about 1 MB.
 */
#include "platform/kit/codecs/tga/KitTga.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/base/SizeLimits.h"
#include "platform/kit/KitError.h"
#include "platform/kit/codecs/KitBgrRow.h"
#include "platform/kit/io/KitByteOrder.h"
#include "platform/kit/pixels/KitQuantize.h"

namespace {

// The fixed header is 18 bytes, and files over 1 GiB are refused. A packet's 7-bit count plus one
// allows at most 128 pixels per packet.
constexpr std::size_t kHeaderBytes = 18;
constexpr std::uint64_t kMaxFileBytes = std::uint64_t(1) << 30;
constexpr int kMaxRun = 128;
constexpr std::uint8_t kTopFirst = 0x20, kRightToLeft = 0x10;

// The run-length flag is added to a base type, so type 10 is true colour that is run-length coded
// (2 | 8).
enum TgaType : std::uint8_t { kMapped = 1, kTrueColour = 2, kGrey = 3, kRleFlag = 8 };

struct TgaHeader {
    std::uint8_t idLength, mapType, type;
    std::uint32_t mapFirst, mapLength, mapDepth;
    std::uint32_t width, height, depth;
    std::uint8_t descriptor;

    std::uint8_t BaseType() const { return std::uint8_t(type & ~kRleFlag); }
    bool RunLength() const { return (type & kRleFlag) != 0; }
    // Rounds up to whole bytes, so 15 bits take 2 bytes and 32 bits take 4.
    std::uint32_t PixelBytes() const { return (depth + 7) / 8; }
};

TgaHeader ParseHeader(const std::uint8_t* h)
{
    // Fields are little-endian at fixed offsets and listed in member order; bytes 8 to 11 are not
    // kept.
    return {h[0], h[1], h[2], KitLe16(h + 3), KitLe16(h + 5), h[7], KitLe16(h + 12), KitLe16(h + 14), h[16], h[17]};
}

bool HeaderMakesSense(const TgaHeader& h)
{
    const std::uint8_t base = h.BaseType();
    // Rejects types carrying bits other than the flag. A base outside the three known kinds falls
    // to the default case and is refused.
    if (h.type != base && h.type != (base | kRleFlag))
        return false;
    switch (base) {
    case kMapped:
        // A colour-mapped picture must have a map and 8-bit indices.
        return h.mapType == 1 && h.depth == 8 && (h.mapDepth == 15 || h.mapDepth == 16 || h.mapDepth == 24 || h.mapDepth == 32);
    case kTrueColour:
        return h.depth == 15 || h.depth == 16 || h.depth == 24 || h.depth == 32;
    case kGrey:
        return h.depth == 8 || h.depth == 16;
    default:
        return false;
    }
}

// B, G, R (and A) of one stored value of 15, 16, 24 or 32 bits, as R, G, B.
void ColourOf(const std::uint8_t* value, std::uint32_t depth, std::uint8_t* rgb)
{
    // A 15- or 16-bit value holds 5 bits each of R, G and B, and its top bit is ignored. five()
    // widens 5 bits to 8 by repeating the high bits: 31 gives 255 and 16 gives 132. For 32-bit
    // values the fourth byte (alpha) is skipped.
    if (depth <= 16) {
        const std::uint32_t v = KitLe16(value);
        const auto five = [](std::uint32_t x) { return std::uint8_t((x << 3) | (x >> 2)); };
        rgb[0] = five((v >> 10) & 31), rgb[1] = five((v >> 5) & 31), rgb[2] = five(v & 31);
    } else {
        rgb[0] = value[2], rgb[1] = value[1], rgb[2] = value[0];
    }
}

// Hands out the stored pixel values one row at a time, expanding run-length packets, which
// may run on from one row into the next. The file is read through a window of a few rows, so
// a picture never needs the whole file beside it.
class PixelRows {
public:
    PixelRows(KitSource& source, std::uint64_t start, std::uint32_t pixelBytes, bool runLength)
        : m_source(source), m_pixelBytes(pixelBytes), m_runLength(runLength)
    {
        // If the seek fails, m_ok is false, so the first Have finds nothing to read and fails.
        m_ok = m_source.Seek(start);
    }

    // row must hold width * pixelBytes bytes. Packet state lives in members, so a packet that runs
    // past the end of one row continues in the next call.
    bool Next(std::uint8_t* row, std::uint32_t width)
    {
        const std::size_t bytes = std::size_t(width) * m_pixelBytes;
        if (!m_runLength) {
            if (!Have(bytes))
                return false;
            std::memcpy(row, Take(bytes), bytes);
            return true;
        }
        for (std::uint32_t x = 0; x < width; ++x, row += m_pixelBytes)
            if (!NextPacked(row))
                return false;
        return true;
    }

private:
    static constexpr std::size_t kWindowBytes = std::size_t(1) << 20;

    // At least count bytes ready in the window, reading on when they are not.
    bool Have(std::size_t count)
    {
        // Moves the unconsumed bytes to the front and grows the window to at least count, so a row
        // longer than 1 MB still fits. A zero-byte read marks the source as spent; later calls
        // only drain what is left in the window.
        if (m_end - m_position >= count)
            return true;
        if (!m_ok)
            return false;
        m_window.erase(m_window.begin(), m_window.begin() + std::ptrdiff_t(m_position));
        m_end -= m_position;
        m_position = 0;
        m_window.resize(std::max(kWindowBytes, count));
        const std::size_t got = m_source.Read(m_window.data() + m_end, m_window.size() - m_end);
        m_end += got;
        m_ok = got > 0;
        return m_end >= count;
    }
    // The caller must first have Have(count) succeed. The returned pointer is valid only until the
    // next Have, which may move the window.
    const std::uint8_t* Take(std::size_t count)
    {
        const std::uint8_t* at = m_window.data() + m_position;
        m_position += count;
        return at;
    }

    bool NextPacked(std::uint8_t* out)
    {
        if (m_left == 0) {
            if (!Have(1))
                return false;
            const std::uint8_t packet = *Take(1);
            // The high bit selects a repeat and the low 7 bits hold count - 1. For example, 0x83
            // gives four copies of the single value that follows, and 0x03 gives four raw values.
            m_left = (packet & 0x7F) + 1;
            m_repeat = (packet & 0x80) != 0;
            if (m_repeat) {
                if (!Have(m_pixelBytes))
                    return false;
                std::memcpy(m_value, Take(m_pixelBytes), m_pixelBytes);
            }
        }
        --m_left;
        if (m_repeat) {
            std::memcpy(out, m_value, m_pixelBytes);
            return true;
        }
        if (!Have(m_pixelBytes))
            return false;
        std::memcpy(out, Take(m_pixelBytes), m_pixelBytes);
        return true;
    }

    KitSource& m_source;
    std::vector<std::uint8_t> m_window;
    std::size_t m_position = 0;
    std::size_t m_end = 0;
    bool m_ok = true;
    std::uint32_t m_pixelBytes;
    bool m_runLength;
    std::uint32_t m_left = 0;
    bool m_repeat = false;
    // Holds one value of at most 4 bytes, which is the widest depth HeaderMakesSense accepts.
    std::uint8_t m_value[4] = {};
};

struct TgaFile {
    TgaHeader header{};
    std::vector<std::uint8_t> bytes;  // header, identification and colour map: all before the pixels
    std::uint64_t size = 0;           // of the whole file
    KitPalette map;             // the colour map's first 256 entries
    std::size_t pixelStart = 0;
};

int ReadMap(TgaFile& file)
{
    const TgaHeader& h = file.header;
    // A map's size counts only when mapType is 1. The pixels start right after the identification
    // field and the map.
    const std::size_t entryBytes = (h.mapDepth + 7) / 8;
    const std::size_t mapBytes = h.mapType == 1 ? h.mapLength * entryBytes : 0;
    const std::size_t mapStart = kHeaderBytes + h.idLength;
    // bytes is clamped to the file's size on load, so a map that runs past the end of the file is
    // reported here as a read error.
    if (file.bytes.size() < mapStart + mapBytes)
        return KIT_ERR_READ;
    file.pixelStart = mapStart + mapBytes;
    if (h.BaseType() != kMapped)
        return KIT_OK;
    // Only the first 256 entries are converted. Each entry is stored from B, G, R with a zero
    // fourth byte.
    file.map.count = int(std::min<std::uint32_t>(h.mapLength, kKitPaletteSize));
    for (int i = 0; i < file.map.count; ++i) {
        std::uint8_t rgb[3];
        ColourOf(file.bytes.data() + mapStart + std::size_t(i) * entryBytes, h.mapDepth, rgb);
        file.map.entries[i] = {rgb[2], rgb[1], rgb[0], 0};
    }
    return KIT_OK;
}

// Reads the file from its start; the whole of it only once its header makes sense.
int LoadFromStart(KitSource& source, TgaFile& file)
{
    // The size checks come before anything is read.
    if (source.Size() < kHeaderBytes)
        return KIT_ERR_READ;
    if (source.Size() > kMaxFileBytes)
        return KIT_ERR_TOO_LARGE;
    std::uint8_t head[kHeaderBytes];
    if (!source.Rewind() || source.Read(head, kHeaderBytes) != kHeaderBytes)
        return KIT_ERR_READ;
    file.header = ParseHeader(head);
    const TgaHeader& h = file.header;
    if (!HeaderMakesSense(h))
        return KIT_ERR_CORRUPT;
    const auto pixels = CheckedPixelCount(h.width, h.height);
    if (!pixels)
        return h.width == 0 || h.height == 0 ? KIT_ERR_CORRUPT : KIT_ERR_TOO_LARGE;
    const std::uint64_t mapBytes = h.mapType == 1 ? std::uint64_t(h.mapLength) * ((h.mapDepth + 7) / 8) : 0;
    file.size = source.Size();
    file.bytes.resize(std::size_t(std::min<std::uint64_t>(file.size, kHeaderBytes + h.idLength + mapBytes)));
    if (!source.Rewind() || source.Read(file.bytes.data(), file.bytes.size()) != file.bytes.size())
        return KIT_ERR_READ;
    if (const int error = ReadMap(file))
        return error;
    // A run-length packet of two to five bytes covers at most 128 pixels.
    const std::uint64_t data = file.size - file.pixelStart;
    // For example, 1000 run-length pixels need at least 8 packets, which is 16 bytes. An
    // uncompressed 100 x 100 picture at 24 bits needs 30000 bytes.
    const std::uint64_t needed = h.RunLength() ? (*pixels + kMaxRun - 1) / kMaxRun * 2 : *pixels * h.PixelBytes();
    return data < needed ? KIT_ERR_READ : KIT_OK;
}

int LoadFile(KitSource& source, TgaFile& file)
{
    // The source is rewound whether loading succeeded or failed.
    const int error = LoadFromStart(source, file);
    source.Rewind();
    return error;
}

// One stored row as the output depth: R, G, B, or an index (map index, grey value).
void ConvertRow(const TgaFile& file, const std::uint8_t* stored, std::uint8_t* out, std::uint32_t width, int bits)
{
    // bits is 8 or 24. A grey pixel uses the first byte of its stored value.
    const TgaHeader& h = file.header;
    const std::uint32_t step = h.PixelBytes();
    for (std::uint32_t x = 0; x < width; ++x, stored += step) {
        if (h.BaseType() == kGrey) {
            if (bits == 8)
                out[x] = stored[0];
            else
                out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = stored[0];
            continue;
        }
        if (h.BaseType() == kMapped) {
            // Stored indices are relative to mapFirst. A value below mapFirst becomes
            // kKitPaletteSize, which is out of range. With mapFirst 16, a stored 20 gives entry 4,
            // while a stored 10 gives 0 at 8 bits or black at 24 bits.
            const std::uint32_t index = stored[0] >= h.mapFirst ? stored[0] - h.mapFirst : kKitPaletteSize;
            const bool inMap = index < std::uint32_t(file.map.count);
            if (bits == 8) {
                out[x] = inMap ? std::uint8_t(index) : 0;
            } else {
                const KitRgbQuad e = inMap ? file.map.entries[index] : KitRgbQuad{};
                out[3 * x] = e.red, out[3 * x + 1] = e.green, out[3 * x + 2] = e.blue;
            }
            continue;
        }
        ColourOf(stored, h.depth, out + 3 * x);
    }
}

void MirrorRow(std::uint8_t* row, std::uint32_t width, std::size_t pixelBytes)
{
    // Swaps whole pixels of pixelBytes bytes (1 or 3) from both ends towards the middle.
    for (std::uint32_t a = 0, b = width - 1; a < b; ++a, --b)
        for (std::size_t i = 0; i < pixelBytes; ++i)
            std::swap(row[a * pixelBytes + i], row[b * pixelBytes + i]);
}

int DecodePixels(KitSource& source, const TgaFile& file, int bits, KitPixelBlock& block)
{
    const TgaHeader& h = file.header;
    if (!block.Allocate(int(h.width), int(h.height), bits))
        return KIT_ERR_MEMORY;
    PixelRows rows(source, file.pixelStart, h.PixelBytes(), h.RunLength());
    std::vector<std::uint8_t> stored(std::size_t(h.width) * h.PixelBytes());
    // Rows arrive in file order. Without the top-first bit, the file's first row becomes the
    // picture's last: with height 4, stored row 0 goes to row 3.
    const bool topFirst = (h.descriptor & kTopFirst) != 0;
    for (std::uint32_t i = 0; i < h.height; ++i) {
        if (!rows.Next(stored.data(), h.width))
            return KIT_ERR_READ;
        const std::uint32_t y = topFirst ? i : h.height - 1 - i;
        std::uint8_t* out = block.pixels.get() + std::size_t(y) * block.RowBytes();
        ConvertRow(file, stored.data(), out, h.width, bits);
        // Mirroring runs after conversion, so it works on output pixels and not on stored values.
        if (h.descriptor & kRightToLeft)
            MirrorRow(out, h.width, std::size_t(bits / 8));
    }
    return KIT_OK;
}

int ReadAt(KitSource& source, const TgaFile& file, int bitsPerPixel, KitPixelBlock& block, KitPalette& palette)
{
    const std::uint8_t base = file.header.BaseType();
    // At 24 bits every type is decoded directly, and the palette is left untouched. At 8 bits a
    // mapped file gets its own map and a grey file gets the grey ramp.
    if (bitsPerPixel == 24 || base != kTrueColour) {
        if (bitsPerPixel == 8) {
            if (base == kMapped)
                palette = file.map;
            else
                palette.SetGreyRamp(256);
        }
        return DecodePixels(source, file, bitsPerPixel, block);
    }
    // A true-colour file asked for at 8 bits is reduced to a palette.
    KitPixelBlock rgb;
    if (const int error = DecodePixels(source, file, 24, rgb))
        return error;
    if (!block.Allocate(rgb.width, rgb.height, 8))
        return KIT_ERR_MEMORY;
    // The palette can receive up to 256 entries, and count is set by the quantiser. If the
    // quantiser fails without setting an error, the failure is reported as a memory error.
    if (!KitQuantizeTo8(rgb.pixels.get(), rgb.width, rgb.height, rgb.RowBytes(), 256, palette.entries.data(),
                        &palette.count, block.pixels.get(), block.RowBytes()))
        return KitGetLastError() ? KitGetLastError() : KIT_ERR_MEMORY;
    return KIT_OK;
}

// --- writing ---------------------------------------------------------------------------------

std::vector<std::uint8_t> HeaderBytes(int width, int height, const KitTgaWriteOptions& options)
{
    // Writes an empty identification field, a first map index of 0 and a zero origin. An 8-bit
    // picture gets a full 256-entry map of 24-bit B, G, R, with entries past the palette's count
    // zeroed. The caller must make sure palette is not null when bitsPerPixel is 8.
    const bool mapped = options.bitsPerPixel == 8;
    std::vector<std::uint8_t> out = {0, std::uint8_t(mapped ? 1 : 0),
                                     std::uint8_t((mapped ? kMapped : kTrueColour) | (options.runLength ? kRleFlag : 0))};
    KitPutLe16(out, 0);
    KitPutLe16(out, mapped ? kKitPaletteSize : 0);
    out.push_back(mapped ? 24 : 0);
    KitPutLe16(out, 0);
    KitPutLe16(out, 0);
    KitPutLe16(out, std::uint32_t(width));
    KitPutLe16(out, std::uint32_t(height));
    out.push_back(mapped ? 8 : 24);
    out.push_back(options.topFirst ? kTopFirst : 0);
    for (int i = 0; mapped && i < kKitPaletteSize; ++i) {
        const KitRgbQuad e = i < options.palette->count ? options.palette->entries[i] : KitRgbQuad{};
        out.insert(out.end(), {e.blue, e.green, e.red});
    }
    return out;
}

// One row's stored values: B, G, R, or the index.
void StoredRow(const std::uint8_t* pixels, int width, int pixelBytes, std::uint8_t* out)
{
    // TGA stores true colour as B, G, R, so input rows are reordered; indices are copied
    // unchanged.
    if (pixelBytes == 1)
        std::memcpy(out, pixels, std::size_t(width));
    else
        KitRgbToBgr(pixels, width, out);
}

// Run-length packets for one row: runs of two or more equal values repeat, the rest are raw.
void PackRow(const std::uint8_t* row, int width, int pixelBytes, std::vector<std::uint8_t>& out)
{
    // Packing is greedy, and a raw stretch stops before any pair of equal values so that the pair
    // can start a repeat packet. For example, A A A B C C packs as 0x82 A, 0x00 B, 0x81 C. Packets
    // never cross rows.
    const auto same = [&](int a, int b) { return std::memcmp(row + a * pixelBytes, row + b * pixelBytes, std::size_t(pixelBytes)) == 0; };
    int x = 0;
    while (x < width) {
        int run = 1;
        while (x + run < width && run < kMaxRun && same(x, x + run))
            ++run;
        if (run >= 2) {
            out.push_back(std::uint8_t(0x80 | (run - 1)));
            out.insert(out.end(), row + x * pixelBytes, row + (x + 1) * pixelBytes);
            x += run;
            continue;
        }
        int raw = 1;
        while (x + raw < width && raw < kMaxRun && !(x + raw + 1 < width && same(x + raw, x + raw + 1)))
            ++raw;
        out.push_back(std::uint8_t(raw - 1));
        out.insert(out.end(), row + x * pixelBytes, row + (x + raw) * pixelBytes);
        x += raw;
    }
}

}  // namespace

int KitReadTGA(KitSource& source, int bitsPerPixel, KitPixelBlock& block, KitPalette* palette)
{
    // The block is empty on entry and released again on any failure, so callers never see a
    // partial picture.
    block.Release();
    if (bitsPerPixel != 8 && bitsPerPixel != 24)
        return KitFail(KIT_ERR_BAD_PARAM);
    KitPalette scratch;
    TgaFile file;
    int error = KIT_ERR_MEMORY;
    try {
        error = LoadFile(source, file);
        // When no palette is given, the scratch palette receives what ReadAt would have stored.
        if (error == KIT_OK)
            error = ReadAt(source, file, bitsPerPixel, block, palette ? *palette : scratch);
        source.Rewind();
    } catch (const std::bad_alloc&) {
        error = KIT_ERR_MEMORY;
    }
    if (error != KIT_OK)
        block.Release();
    return KitFail(error);
}

int KitWriteTGA(KitDestination& destination, const std::uint8_t* pixels, int width, int height,
                const KitTgaWriteOptions& options)
{
    // An 8-bit write needs a palette; without one, only 24 bits is accepted.
    const bool mapped = options.bitsPerPixel == 8 && options.palette;
    if (!pixels || !CheckedPixelCount(width, height) || (options.bitsPerPixel != 24 && !mapped))
        return KitFail(KIT_ERR_BAD_PARAM);
    const int pixelBytes = mapped ? 1 : 3;
    std::vector<std::uint8_t> out = HeaderBytes(width, height, options);
    std::vector<std::uint8_t> stored(std::size_t(width) * pixelBytes);
    // Input rows are taken as tightly packed, width * pixelBytes bytes apart, with no separate
    // stride.
    const std::size_t rowBytes = stored.size();
    for (int i = 0; i < height; ++i) {
        // Rows are written in the order the descriptor's top-first bit announces.
        const int y = options.topFirst ? i : height - 1 - i;
        StoredRow(pixels + std::size_t(y) * rowBytes, width, pixelBytes, stored.data());
        if (options.runLength)
            PackRow(stored.data(), width, pixelBytes, out);
        else
            out.insert(out.end(), stored.begin(), stored.end());
        // Written in pieces so a large picture never holds a second copy of itself.
        if (out.size() >= (1u << 20) || i == height - 1) {
            // If a write fails, the pieces already written stay in the destination.
            if (!destination.Write(out.data(), out.size()))
                return KitFail(KIT_ERR_WRITE);
            out.clear();
        }
    }
    return KitFail(KIT_OK);
}
