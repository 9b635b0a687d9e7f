// Hostile files built here, each refused or read within its bound. Where the bound is how far
// a reader may go into the file, the bytes past it are made unreadable, so a reader that goes
// further fails the test at once.
//
// The small ones are also fuzz seeds; to write them again:
//   HALVORA_WRITE_FUZZ_SEEDS=fuzz/corpus build/tests/platform/kit/halvora_kit_tests --gtest_filter='HostileRasterFiles.*'

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <zlib.h>

#include "PsdBuilder.h"
#include "RawTiffBuilder.h"
#include "TempDir.h"
#include "platform/base/ReadCancel.h"
#include "platform/base/WorkMeter.h"
#include "platform/kit/KitError.h"
#include "platform/kit/codecs/jpeg/KitJpeg.h"
#include "platform/kit/codecs/magick/KitMagick.h"
#include "platform/kit/codecs/png/KitPng.h"
#include "platform/kit/codecs/psd/KitLabToRgb.h"
#include "platform/kit/codecs/psd/KitPsd.h"
#include "platform/kit/codecs/tiff/KitTiff.h"

namespace {

// A copy of a file's bytes whose range [from, to) cannot be read, to the whole memory pages
// inside it.
class GuardedBytes {
public:
    // Copies the bytes into a fresh private anonymous mapping and protects only the pages lying
    // wholly inside [from, to), so a reader touching them faults and the test ends at once; throws
    // if the mapping fails.
    GuardedBytes(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t to) : m_size(bytes.size())
    {
        const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
        // Rounds size + 1 up to whole pages, so the mapping is never empty: with 4096-byte pages,
        // 0 bytes map 4096 and 4096 bytes map 8192.
        m_mapped = (bytes.size() + page) / page * page;
        void* memory = mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            throw std::runtime_error("cannot map memory");
        m_data = static_cast<std::uint8_t*>(memory);
        std::memcpy(m_data, bytes.data(), bytes.size());
        // first rounds from up and last rounds the clamped end down: with 4096-byte pages, from
        // 5000 and to 20000 over 20000 bytes protect only [8192, 16384). A to of SIZE_MAX clamps
        // to the file's size.
        const std::size_t first = (from + page - 1) / page * page, last = std::min(to, bytes.size()) / page * page;
        // A range holding no whole page, such as the cases' 0 to 0, protects nothing.
        if (first < last)
            mprotect(m_data + first, last - first, PROT_NONE);
    }
    // Unmaps the whole mapping, protected pages included.
    ~GuardedBytes() { munmap(m_data, m_mapped); }
    // A copy would leave two objects unmapping one region.
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    // The source points into this mapping and covers m_size bytes only, so it must not outlive
    // this object.
    std::unique_ptr<KitSource> Source() const { return KitSource::FromMemory(m_data, m_size); }

private:
    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    // The length given to mmap and munmap, a whole number of pages.
    std::size_t m_mapped = 0;
};

// TIFF files of grey pages (a grey value each, 16 x 16) and one-entry directories, chained in
// the order given; the chain's last link may be bent back or out of the file.
struct TiffChain {
    std::vector<std::uint8_t> bytes;
    // Indexed by directory in chain order, pages before stubs, so chainFrom can guard from any
    // directory on.
    std::vector<std::uint32_t> directories;  // offsets
    // Guards end here so that a page's own pixels stay readable while the directories before it
    // are fenced off.
    std::uint32_t pixelsAt = 0;              // where the pages' pixels begin, after every directory
};

// Side of every grey page and of the small JPEGs, and a one-tile page's default side.
constexpr int kPageSide = 16;

// Builds one page directory per grey value, then `stubs` one-entry directories, links each to the
// next and sends the last link to directory index lastLinksTo. For {10, 20, 30, 40, 50} with
// lastLinksTo 1, page 4 links back to page 1, so five distinct pages come before the chain
// repeats.
TiffChain MakeTiffChain(const std::vector<int>& greys, int stubs, int lastLinksTo = -1)
{
    using B = RawTiffBuilder;
    B tiff;
    for (std::size_t i = 0; i < greys.size(); ++i) {
        B::Directory page;
        // TIFF tags: width and length 16, 8 bits a sample, no compression, grey with black at
        // zero, one 16-row strip of 256 bytes; the strip offset 1000 + i pairs with the i-th blob
        // pushed below.
        page.entries = {{256, B::SHORT, 1, B::Shorts({kPageSide})},
                        {257, B::SHORT, 1, B::Shorts({kPageSide})},
                        {258, B::SHORT, 1, B::Shorts({8})},
                        {259, B::SHORT, 1, B::Shorts({1})},
                        {262, B::SHORT, 1, B::Shorts({1})},
                        {273, B::LONG, 1, {}, 1000 + int(i)},
                        {278, B::SHORT, 1, B::Shorts({kPageSide})},
                        {279, B::LONG, 1, B::Longs({kPageSide * kPageSide})}};
        tiff.directories.push_back(page);
        tiff.blobs.emplace_back(kPageSide * kPageSide, std::uint8_t(greys[i]));
    }
    // A stub holds only a width of 1, so reading it as a page is refused as corrupt.
    for (int i = 0; i < stubs; ++i)
        tiff.directories.push_back({{{256, B::SHORT, 1, B::Shorts({1})}}});
    const int count = int(tiff.directories.size());
    for (int i = 0; i + 1 < count; ++i)
        tiff.directories[std::size_t(i)].next = i + 1;
    // The last link sets the chain's shape: -1 ends it, 0 makes a single page link to itself, 1
    // bends back to the second directory.
    tiff.directories.back().next = lastLinksTo;
    TiffChain chain;
    chain.bytes = tiff.Build(&chain.directories);
    // With four pages the file's last 4 × 256 = 1024 bytes are pixels, whatever the stubs add.
    chain.pixelsAt = std::uint32_t(chain.bytes.size() - greys.size() * kPageSide * kPageSide);
    return chain;
}

// The chain with its last directory's next offset pointing past the end of the file.
TiffChain WithLastLinkOutside(TiffChain chain)
{
    const std::uint32_t last = chain.directories.back();
    // A directory starts with its 16-bit entry count; its 4-byte next offset follows the 12-byte
    // entries, at 2 + 12 × entries.
    const std::uint32_t entries = chain.bytes[last] | (chain.bytes[last + 1] << 8);
    // 1000 bytes past the end, so the link names no byte of the file.
    const std::uint32_t outside = std::uint32_t(chain.bytes.size()) + 1000;
    std::memcpy(&chain.bytes[last + 2 + 12 * entries], &outside, 4);  // little-endian hosts only
    return chain;
}

// Builds a three-channel Lab PSD whose rows are PackBits runs of one byte each, stored channel by
// channel, every row of the first channel before the second.
std::vector<std::uint8_t> LabOneColourRle(int width, int height, int depth, const std::uint8_t sample[3])
{
    const std::size_t rowBytes = std::size_t(width) * std::size_t(depth / 8);
    std::vector<std::vector<std::uint8_t>> rows;
    for (int channel = 0; channel < 3; ++channel)
        for (int y = 0; y < height; ++y) {
            std::vector<std::uint8_t> row;
            // Runs hold at most 128 bytes, and control 257 − n repeats the next byte n times: 64
            // pixels of 16 bits (128 bytes) become 129, sample. A final single byte gets control
            // 0, a one-byte literal of the same value.
            for (std::size_t left = rowBytes; left > 0; left -= std::min<std::size_t>(left, 128))
                row.insert(row.end(), {std::uint8_t(257 - std::min<std::size_t>(left, 128)), sample[channel]});
            rows.push_back(row);
        }
    return PsdBuilder(width, height, 3, depth, KIT_PSD_LAB).Sections().Rle(rows).bytes;
}

// A 16 x 16 grey page whose directory also holds `tags` unknown tags, each pointing at the
// same blob of `blobBytes` bytes, the file's last bytes.
std::vector<std::uint8_t> TiffTagsSharingABlob(int tags, std::uint32_t blobBytes)
{
    using B = RawTiffBuilder;
    B tiff;
    B::Directory page;
    page.entries = {{256, B::SHORT, 1, B::Shorts({kPageSide})}, {257, B::SHORT, 1, B::Shorts({kPageSide})},
                    {258, B::SHORT, 1, B::Shorts({8})},         {259, B::SHORT, 1, B::Shorts({1})},
                    {262, B::SHORT, 1, B::Shorts({1})},         {273, B::LONG, 1, {}, 1000},
                    {278, B::SHORT, 1, B::Shorts({kPageSide})}, {279, B::LONG, 1, B::Longs({kPageSide * kPageSide})}};
    for (int i = 0; i < tags; ++i)
        page.entries.push_back({std::uint16_t(40000 + i), B::UNDEFINED, blobBytes, {}, 1001});
    tiff.directories.push_back(page);
    tiff.blobs.emplace_back(kPageSide * kPageSide, std::uint8_t(77));
    tiff.blobs.emplace_back(blobBytes, std::uint8_t(1));
    return tiff.Build();
}

// A progressive JPEG of one flat grey, its last scan (an AC refinement, all end-of-block runs)
// repeated `repeats` more times: the decoder visits every block again for each copy.
std::vector<std::uint8_t> JpegWithRepeatedScans(int side, int repeats, int height = 0)
{
    // The stream comes from the kit's own progressive writer through a temporary file, so its
    // scans are whatever that writer produces.
    height = height > 0 ? height : side;
    const std::vector<std::uint8_t> grey(std::size_t(side) * height, 128);
    const TempDir dir;
    auto destination = KitOpenFileDestination(dir.File("p.jpg"));
    KitJpegWriteOptions options;
    options.progressive = true;
    if (KitWriteJPEG(*destination, grey.data(), side, height, 8, options) != KIT_OK || !KitCloseDestination(destination))
        throw std::runtime_error("cannot write the JPEG");
    std::vector<std::uint8_t> bytes = ReadFileBytes(dir.File("p.jpg"));
    // Walks back from the end-of-image marker to the last start-of-scan marker; byte stuffing
    // keeps 0xFF 0xDA out of coded data, so the first match is a real marker.
    std::size_t lastScan = bytes.size() - 2;
    while (lastScan > 0 && !(bytes[lastScan] == 0xFF && bytes[lastScan + 1] == 0xDA))
        --lastScan;
    // The copy runs from that marker up to the two end-of-image bytes, and each repeat goes just
    // before them, so 20 repeats leave 21 copies of the last scan and the file still ends at
    // end-of-image.
    const std::vector<std::uint8_t> scan(bytes.begin() + std::ptrdiff_t(lastScan), bytes.end() - 2);
    for (int i = 0; i < repeats; ++i)
        bytes.insert(bytes.end() - 2, scan.begin(), scan.end());
    return bytes;
}

// A small progressive JPEG whose frame header claims `side` x `side`, its first scan padded
// with enough data for that size: its coefficients alone would pass the decoder's memory.
std::vector<std::uint8_t> ProgressiveJpegClaiming(int side)
{
    std::vector<std::uint8_t> bytes = JpegWithRepeatedScans(kPageSide, 0);
    // Finds the first 0xFF, code pair after the start-of-image marker.
    const auto marker = [&bytes](std::uint8_t code) {
        std::size_t at = 2;
        while (at + 1 < bytes.size() && !(bytes[at] == 0xFF && bytes[at + 1] == code))
            ++at;
        return at;
    };
    // In the progressive frame header the height sits big-endian at offset 5 and the width at 7,
    // after the marker, the length and the precision byte.
    const std::size_t frame = marker(0xC2);
    for (int b : {5, 7})
        bytes[frame + std::size_t(b)] = std::uint8_t(side >> 8), bytes[frame + std::size_t(b) + 1] = std::uint8_t(side);
    const std::size_t scan = marker(0xDA);
    // The scan header's length counts its own two bytes, so scan + 2 + length is the first coded
    // byte, and the zeros go in ahead of the real data.
    const std::size_t data = scan + 2 + (std::size_t(bytes[scan + 2]) << 8 | bytes[scan + 3]);
    // For 23170 that is 23170² / 1000 = 536,848 zero bytes, for a claimed 536,848,900 pixels.
    bytes.insert(bytes.begin() + std::ptrdiff_t(data), std::size_t(side) * side / 1000, std::uint8_t(0));
    return bytes;
}

// A grey JPEG-compressed TIFF, 512 pixels wide, of `chunks` strips (or tiles) of 512 x 16 that
// all share one progressive stream whose last scan is repeated `repeats` more times.
std::vector<std::uint8_t> JpegTiffSharingAStream(int chunks, int repeats, bool tiled = false)
{
    using B = RawTiffBuilder;
    // One 512 × 16 stream is built once, and every strip or tile names the same offset and count,
    // so 256 chunks make a 512 × 4096 page from one stream's bytes.
    const std::vector<std::uint8_t> stream = JpegWithRepeatedScans(512, repeats, 16);
    const auto build = [&](std::uint32_t streamAt) {
        B tiff;
        std::vector<std::uint8_t> offsets, counts;
        // Offsets and counts are little-endian 4-byte values, one of each per chunk.
        for (int i = 0; i < chunks; ++i)
            for (int b = 0; b < 4; ++b) {
                offsets.push_back(std::uint8_t(streamAt >> (8 * b)));
                counts.push_back(std::uint8_t(std::uint32_t(stream.size()) >> (8 * b)));
            }
        B::Directory page;
        // Compression 7 is JPEG in TIFF's numbering; the height is 16 rows a chunk.
        page.entries = {{256, B::SHORT, 1, B::Shorts({512})},
                        {257, B::SHORT, 1, B::Shorts({16u * unsigned(chunks)})},
                        {258, B::SHORT, 1, B::Shorts({8})},
                        {259, B::SHORT, 1, B::Shorts({7})},
                        {262, B::SHORT, 1, B::Shorts({1})}};
        if (tiled) {
            page.entries.insert(page.entries.end(), {{322, B::SHORT, 1, B::Shorts({512})},
                                                     {323, B::SHORT, 1, B::Shorts({16})},
                                                     {324, B::LONG, std::uint32_t(chunks), offsets},
                                                     {325, B::LONG, std::uint32_t(chunks), counts}});
        } else {
            page.entries.insert(page.entries.end(), {{273, B::LONG, std::uint32_t(chunks), offsets},
                                                     {278, B::SHORT, 1, B::Shorts({16})},
                                                     {279, B::LONG, std::uint32_t(chunks), counts}});
        }
        tiff.directories.push_back(page);
        tiff.blobs.push_back(stream);
        return tiff.Build();
    };
    // The first build only measures the file. The offsets' values do not change its length, so the
    // second places the stream where a stream padded to even length ends the file: a 1001-byte
    // stream ending a 5000-byte file starts at 3998.
    const std::vector<std::uint8_t> sized = build(0);
    return build(std::uint32_t(sized.size() - ((stream.size() + 1) & ~std::size_t(1))));
}

// A grey page (16 x 16 unless given) in one Deflate tile of `tileSide` squared zeros, the file's
// last bytes, padded past the end of the stream so that libtiff believes its size.
std::vector<std::uint8_t> TiffWithOneTile(std::uint32_t tileSide, std::uint32_t pageSide = kPageSide)
{
    using B = RawTiffBuilder;
    // For 8448 that is 71,368,704 zero bytes.
    const std::vector<std::uint8_t> zeros(std::size_t(tileSide) * tileSide, 0);
    uLongf packedSize = compressBound(uLong(zeros.size()));
    std::vector<std::uint8_t> tile(packedSize);
    // compressBound sizes the buffer for the worst case, so one compress2 call at level 9 packs
    // everything, and packedSize then holds the real length.
    compress2(tile.data(), &packedSize, zeros.data(), uLong(zeros.size()), 9);
    // Resizing pads with zero bytes: 8448² / 900 = 79,298 bytes when the packed length is smaller,
    // so the guard on the last 79,000 bytes covers nearly all the tile. For 64, 4096 / 900 = 4 and
    // the packed length wins.
    tile.resize(std::max<std::size_t>(packedSize, zeros.size() / 900));
    B tiff;
    B::Directory page;
    // Width and length as LONG, 8-bit grey, compression 8 (Deflate), one square tile of tileSide
    // whose offset pairs with the blob below and whose byte count is the padded length.
    page.entries = {{256, B::LONG, 1, B::Longs({pageSide})}, {257, B::LONG, 1, B::Longs({pageSide})},
                    {258, B::SHORT, 1, B::Shorts({8})},       {259, B::SHORT, 1, B::Shorts({8})},
                    {262, B::SHORT, 1, B::Shorts({1})},       {322, B::LONG, 1, B::Longs({tileSide})},
                    {323, B::LONG, 1, B::Longs({tileSide})},    {324, B::LONG, 1, {}, 1000},
                    {325, B::LONG, 1, B::Longs({std::int64_t(tile.size())})}};
    tiff.directories.push_back(page);
    tiff.blobs.push_back(tile);
    return tiff.Build();
}

// A 16 x 16 baseline JPEG with `count` full-size comment segments after its start.
std::vector<std::uint8_t> JpegWithComments(int count)
{
    // The picture is the 16 × 16 grey JPEG with no repeats, and the comments go between its
    // start-of-image marker and the rest.
    const std::vector<std::uint8_t> plain = JpegWithRepeatedScans(kPageSide, 0);
    std::vector<std::uint8_t> comment(65537, 'c');
    // Each segment is the comment marker and a big-endian length of 65535 that counts itself,
    // 65537 bytes in all: 1030 make 67,503,110 bytes and 16 make 1,048,592.
    comment[0] = 0xFF, comment[1] = 0xFE, comment[2] = 0xFF, comment[3] = 0xFF;
    std::vector<std::uint8_t> bytes(plain.begin(), plain.begin() + 2);
    for (int i = 0; i < count; ++i)
        bytes.insert(bytes.end(), comment.begin(), comment.end());
    bytes.insert(bytes.end(), plain.begin() + 2, plain.end());
    return bytes;
}

// An 8-bit single-plane PCX of `side` x `side` pixels (or `height` rows) of one colour, in
// runs of 63, each line `lineBytes` long (the width unless given).
std::vector<std::uint8_t> PcxOfRuns(int side, int lineBytes = 0, int height = 0)
{
    lineBytes = lineBytes ? lineBytes : side;
    height = height ? height : side;
    std::vector<std::uint8_t> pcx(128, 0);
    const auto put16 = [&pcx](std::size_t at, int v) { pcx[at] = std::uint8_t(v), pcx[at + 1] = std::uint8_t(v >> 8); };
    // Header: version 5, run-length encoding, 8 bits a pixel; largest x and y at 8 and 10, 72 dpi,
    // one plane at 65, bytes per line at 66, palette info 1 at 68.
    pcx[0] = 0x0A, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8;
    put16(8, side - 1), put16(10, height - 1), put16(12, 72), put16(14, 72);
    pcx[65] = 1;
    put16(66, lineBytes), put16(68, 1);
    for (int y = 0; y < height; ++y) {
        // A run is a byte with the top two bits set and a count of at most 63, then the value
        // 0x40; a 65,534-byte line takes 1,041 runs, the last of 14.
        for (int left = lineBytes; left > 0; left -= 63)
            pcx.insert(pcx.end(), {std::uint8_t(0xC0 | std::min(left, 63)), 0x40});
    }
    // The 0x0C byte and 768 bytes of 0x80 form the trailing palette, so index 0x40 reads as 0x80.
    pcx.push_back(0x0C);
    pcx.insert(pcx.end(), 768, 0x80);
    return pcx;
}

// Big-endian length, type, data, then a CRC-32 over type and data taken from the bytes just
// written.
void PutChunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data)
{
    const auto put32 = [&png](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(std::uint8_t(v >> shift));
    };
    put32(std::uint32_t(data.size()));
    const std::size_t typeAt = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32(std::uint32_t(crc32(0, png.data() + typeAt, uInt(png.size() - typeAt))));
}

// One zlib stream of `data` and then `zeros` zero bytes.
std::vector<std::uint8_t> DeflateWithZerosAfter(std::vector<std::uint8_t> data, std::size_t zeros)
{
    // Zero-initialising leaves zlib's allocator fields null, so its defaults apply; the fastest
    // level keeps 128 MiB of zeros quick to pack.
    z_stream stream{};
    deflateInit(&stream, Z_BEST_SPEED);
    std::vector<std::uint8_t> packed, out(1u << 16);
    const std::vector<std::uint8_t> zeroBlock(1u << 20, 0);
    // deflate is called until it leaves room in the 64 KiB output buffer, since a full buffer
    // means output may still be pending.
    const auto feed = [&](const std::uint8_t* bytes, std::size_t size, int flush) {
        stream.next_in = const_cast<Bytef*>(bytes);
        stream.avail_in = uInt(size);
        do {
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            packed.insert(packed.end(), out.data(), stream.next_out);
        } while (stream.avail_out == 0);
    };
    feed(data.data(), data.size(), Z_NO_FLUSH);
    // Zeros go in 1 MiB blocks, so 128 MiB of them are never held at once.
    for (std::size_t left = zeros; left > 0; left -= std::min(left, zeroBlock.size()))
        feed(zeroBlock.data(), std::min(left, zeroBlock.size()), Z_NO_FLUSH);
    // Z_FINISH with no input flushes what remains and closes the stream.
    feed(nullptr, 0, Z_FINISH);
    deflateEnd(&stream);
    return packed;
}

// A 16 x 16 grey PNG of one value whose data stream goes on for `zerosPastRows` zero bytes past
// its rows, followed by `emptyChunks` empty IDATs.
std::vector<std::uint8_t> PngWithEmptyDataChunks(int emptyChunks, std::size_t zerosPastRows = 0)
{
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 16 × 16 big-endian, 8 bits, colour type 0 (grey), no interlace.
    PutChunk(png, "IHDR", {0, 0, 0, kPageSide, 0, 0, 0, kPageSide, 8, 0, 0, 0, 0});
    std::vector<std::uint8_t> rows;
    // Each row is filter byte 0 and 16 bytes of 99, 272 bytes in all; zerosPastRows more bytes
    // follow in the same stream.
    for (int y = 0; y < kPageSide; ++y) {
        rows.push_back(0);
        rows.insert(rows.end(), kPageSide, std::uint8_t(99));
    }
    PutChunk(png, "IDAT", DeflateWithZerosAfter(rows, zerosPastRows));
    std::vector<std::uint8_t> empty;
    // An empty chunk is 12 bytes, built once and copied: two million of them add 24 million bytes.
    PutChunk(empty, "IDAT", {});
    for (int i = 0; i < emptyChunks; ++i)
        png.insert(png.end(), empty.begin(), empty.end());
    PutChunk(png, "IEND", {});
    return png;
}

enum class Reader { kTiffPage, kTiffPageCount, kPsd, kJpeg, kJpegEighth, kPng };

struct HostileCase {
    const char* what;
    const char* seed;  // fuzz seed path under fuzz/corpus, or null
    std::vector<std::uint8_t> bytes;
    Reader reader;
    int page;                     // TIFF page to read
    // A range shorter than a page, such as 0 to 0, guards nothing, and SIZE_MAX runs to the file's
    // end.
    std::size_t guardFrom, guardTo;  // bytes the reader must not touch
    int error;
    int value;  // when read: the TIFF page's grey, the page count or the PSD's first red
    WorkStop stop = WorkStop::kNone;  // what the read's work meter says at its end
};

struct Outcome {
    int error = KIT_OK;
    int value = -1;
    WorkStop stop = WorkStop::kNone;
    // Kept so that a refusal can be checked against how far past its budget it went.
    std::uint64_t spent = 0, budget = 0;
};

// The reader's outcome; a page is read both through its header call and in full.
Outcome ReadCase(const HostileCase& c)
{
    const GuardedBytes guarded(c.bytes, c.guardFrom, c.guardTo);
    auto source = guarded.Source();
    Outcome outcome;
    KitPixelBlock block;
    CWorkMeterScope meter;
    switch (c.reader) {
    case Reader::kTiffPage: {
        KitImageInfo info;
        // The header is read before the pixels, and a header read that touched a guarded page
        // would fault here.
        const int infoError = KitGetTiffInfo(*source, c.page, info);
        outcome.error = KitReadTIFF(*source, c.page, 24, block);
        // The header alone is read within any budget; a refusal for the work is the pixels'.
        EXPECT_EQ(infoError, c.stop == WorkStop::kNone ? outcome.error : KIT_OK) << c.what;
        break;
    }
    case Reader::kTiffPageCount:
        // The count is kept even with an error, as for a looping chain counted to 5; the meter is
        // not read, so stop stays kNone.
        outcome.error = KitCountTiffPages(*source, outcome.value);
        return outcome;
    case Reader::kPsd:
        outcome.error = KitReadPSD(*source, 24, block);
        break;
    case Reader::kJpeg:
    case Reader::kJpegEighth:
        // The scale is not passed to the read, so it is put back to 1 afterwards to keep it out of
        // later cases.
        KitSetJpegReadScale(c.reader == Reader::kJpegEighth ? 8 : 1);
        outcome.error = KitReadJPEG(*source, 8, block);
        KitSetJpegReadScale(1);
        break;
    case Reader::kPng:
        outcome.error = KitReadPNG(*source, 24, block);
        break;
    }
    // Read after the call, so a refusal's spent value shows where it stopped.
    outcome.stop = meter.Meter().Stop();
    outcome.spent = meter.Meter().Spent();
    outcome.budget = meter.Meter().Budget();
    if (outcome.error == KIT_OK)
        outcome.value = block.pixels[0];
    else
        EXPECT_TRUE(block.Empty()) << c.what;
    return outcome;
}

std::vector<HostileCase> HostileCases()
{
    // Four pages and 2000 stubs, which the page count reports as 2004.
    const TiffChain longChain = MakeTiffChain({10, 20, 30, 40}, 2000);
    // Five directories past the limit, and the count case guards from the directory at the limit,
    // so a counter that looks further faults.
    const TiffChain overLimit = MakeTiffChain({10}, kKitTiffMaxPages + 5);
    const TiffChain loop = MakeTiffChain({10, 20, 30, 40, 50}, 0, 1);
    const TiffChain selfLoop = MakeTiffChain({10}, 0, 0);
    const TiffChain outside = WithLastLinkOutside(MakeTiffChain({10, 20}, 0));
    // As a guard's end, SIZE_MAX is clamped to the file's size.
    const std::size_t end = SIZE_MAX;
    const auto chainFrom = [](const TiffChain& chain, int directory) { return std::size_t(chain.directories[std::size_t(directory)]); };

    const std::uint8_t labSample[3] = {0x80, 0x30, 0xC0};  // 16-bit 0x8080, 0x3030, 0xC0C0
    std::uint8_t labColour[3], labRgb[3];
    // Since 65535 = 257 × 255, s × 257 × 255 / 65535 is s exactly and the added 32767 never makes
    // a whole step, so 0x30 gives 48. The expected red is that colour through the shared
    // converter.
    for (int c = 0; c < 3; ++c)
        labColour[c] = std::uint8_t((labSample[c] * 257u * 255u + 32767u) / 65535u);
    KitLabToRgb::Shared().Convert(labColour, labRgb, 1);
    // A 65535 × 8192 Lab header with only the bytes 0 and 1 after its sections, so the file ends
    // before any pixel data.
    std::vector<std::uint8_t> labNoData = PsdBuilder(65535, 8192, 3, 8, KIT_PSD_LAB).Sections().bytes;
    labNoData.insert(labNoData.end(), {0, 1});
    const std::vector<std::uint8_t> sharedBlob = TiffTagsSharingABlob(4000, 1u << 20);
    // The blob is the file's last 1 MiB, guarded to the end, so reading any tag's data faults.
    const std::size_t blobAt = sharedBlob.size() - (1u << 20);
    const std::vector<std::uint8_t> manyScans = JpegWithRepeatedScans(512, 2000);
    // 71,368,704 bytes of tile for a 16 × 16 page.
    const std::vector<std::uint8_t> bigTile = TiffWithOneTile(8448);
    const WorkStop over = WorkStop::kOverBudget;

    // Fields in order: description, seed, bytes, reader, page, guard from and to, error, value,
    // and the meter's stop (kNone unless given). The first case guards from directory 1 to
    // pixelsAt, so page 0 may be read but none of the stubs.
    return {
        {"page 0 before 2000 one-entry directories", "bitmap_load/tiff-long-directory-chain.tif", longChain.bytes,
         Reader::kTiffPage, 0, chainFrom(longChain, 1), longChain.pixelsAt, KIT_OK, 10},
        {"page 3 before 2000 one-entry directories", nullptr, longChain.bytes, Reader::kTiffPage, 3,
         chainFrom(longChain, 4), longChain.pixelsAt, KIT_OK, 40},
        {"a one-entry directory is no page", nullptr, longChain.bytes, Reader::kTiffPage, 4, chainFrom(longChain, 5),
         longChain.pixelsAt, KIT_ERR_CORRUPT, -1},
        {"pages of a long chain counted", nullptr, longChain.bytes, Reader::kTiffPageCount, 0, 0, 0, KIT_OK, 2004},
        {"pages counted no further than the limit", nullptr, overLimit.bytes, Reader::kTiffPageCount, 0,
         chainFrom(overLimit, kKitTiffMaxPages), overLimit.pixelsAt, KIT_OK, kKitTiffMaxPages},
        {"page at the limit", nullptr, overLimit.bytes, Reader::kTiffPage, kKitTiffMaxPages, 0, end,
         KIT_ERR_BAD_PARAM, -1},
        {"negative page", nullptr, longChain.bytes, Reader::kTiffPage, -1, 0, end, KIT_ERR_BAD_PARAM, -1},
        {"last page of a chain that loops", "bitmap_load/tiff-directory-loop.tif", loop.bytes, Reader::kTiffPage, 4,
         0, 0, KIT_OK, 50},
        {"a page past the loop", nullptr, loop.bytes, Reader::kTiffPage, 5, 0, 0, KIT_ERR_CORRUPT, -1},
        {"pages of a chain that loops", nullptr, loop.bytes, Reader::kTiffPageCount, 0, 0, 0, KIT_ERR_CORRUPT, 5},
        {"a directory that links to itself", "bitmap_load/tiff-directory-links-itself.tif", selfLoop.bytes,
         Reader::kTiffPage, 0, 0, 0, KIT_OK, 10},
        {"pages of a directory that links to itself", nullptr, selfLoop.bytes, Reader::kTiffPageCount, 0, 0, 0,
         KIT_ERR_CORRUPT, 1},
        {"a page beyond a link out of the file", "bitmap_load/tiff-directory-link-outside.tif", outside.bytes,
         Reader::kTiffPage, 2, 0, 0, KIT_ERR_CORRUPT, -1},
        {"the pages before a link out of the file", nullptr, outside.bytes, Reader::kTiffPage, 1, 0, 0, KIT_OK, 20},
        {"Lab, one colour, run-length coded, 16 bits", "psd/lab16-one-colour-rle.psd",
         LabOneColourRle(64, 64, 16, labSample), Reader::kPsd, 0, 0, 0, KIT_OK, labRgb[0]},
        {"Lab 65535 x 8192 with no data", nullptr, labNoData, Reader::kPsd, 0, 0, 0, KIT_ERR_READ, -1},
        {"4000 tags sharing one 1 MB blob, never read", nullptr, sharedBlob, Reader::kTiffPage, 0, blobAt, end,
         KIT_ERR_UNSUPPORTED, -1},
        {"a few tags sharing a small blob", nullptr, TiffTagsSharingABlob(3, 64), Reader::kTiffPage, 0, 0, 0, KIT_OK,
         77},
        {"progressive JPEG with 2000 repeated scans", nullptr, manyScans, Reader::kJpeg, 0, 0, 0, KIT_ERR_UNSUPPORTED,
         -1, over},
        {"the same at 1/8 scale", nullptr, manyScans, Reader::kJpegEighth, 0, 0, 0, KIT_ERR_UNSUPPORTED, -1, over},
        {"progressive JPEG with 20 repeated scans", nullptr, JpegWithRepeatedScans(512, 20), Reader::kJpeg, 0, 0, 0,
         KIT_OK, 128},
        {"JPEG-in-TIFF, strips sharing a stream of 90 repeated scans", nullptr, JpegTiffSharingAStream(256, 90),
         Reader::kTiffPage, 0, 0, 0, KIT_ERR_UNSUPPORTED, -1, over},
        {"JPEG-in-TIFF, strips sharing a progressive stream", nullptr, JpegTiffSharingAStream(256, 0),
         Reader::kTiffPage, 0, 0, 0, KIT_OK, 128},
        {"JPEG-in-TIFF, tiles sharing a stream of 90 repeated scans", nullptr, JpegTiffSharingAStream(256, 90, true),
         Reader::kTiffPage, 0, 0, 0, KIT_ERR_UNSUPPORTED, -1, over},
        {"JPEG-in-TIFF, tiles sharing a progressive stream", nullptr, JpegTiffSharingAStream(256, 0, true),
         Reader::kTiffPage, 0, 0, 0, KIT_OK, 128},
        {"16 x 16 page in one tile of 8448 squared, never inflated", nullptr, bigTile, Reader::kTiffPage, 0,
         bigTile.size() - 79000, end, KIT_ERR_UNSUPPORTED, -1, over},
        {"16 x 16 page in one tile of 64 squared", nullptr, TiffWithOneTile(64), Reader::kTiffPage, 0, 0, 0, KIT_OK,
         0},
        {"progressive JPEG whose coefficients pass the decoder's memory", nullptr, ProgressiveJpegClaiming(23170),
         Reader::kJpeg, 0, 0, 0, KIT_ERR_TOO_LARGE, -1},
        {"JPEG with 64 MB of comments", nullptr, JpegWithComments(1030), Reader::kJpeg, 0, 0, 0, KIT_ERR_UNSUPPORTED,
         -1, over},
        {"JPEG with 1 MB of comments", nullptr, JpegWithComments(16), Reader::kJpeg, 0, 0, 0, KIT_OK, 128},
        {"PNG with 2,000,000 empty data chunks", nullptr, PngWithEmptyDataChunks(2000000), Reader::kPng, 0, 0, 0,
         KIT_ERR_UNSUPPORTED, -1, over},
        {"PNG whose data stream goes on for 128 MB past its rows", nullptr, PngWithEmptyDataChunks(0, 128u << 20),
         Reader::kPng, 0, 0, 0, KIT_ERR_UNSUPPORTED, -1, over},
        {"PNG whose data stream goes on for 1 MB past its rows", nullptr, PngWithEmptyDataChunks(0, 1u << 20),
         Reader::kPng, 0, 0, 0, KIT_OK, 99},
        {"PNG with 1000 empty data chunks", nullptr, PngWithEmptyDataChunks(1000), Reader::kPng, 0, 0, 0, KIT_OK, 99},
    };
}

}  // namespace

TEST(HostileRasterFiles, EachIsRefusedOrReadWithinItsBound)
{
    for (const HostileCase& c : HostileCases()) {
        const Outcome outcome = ReadCase(c);
        EXPECT_EQ(outcome.error, c.error) << c.what;
        EXPECT_EQ(outcome.value, c.value) << c.what;
        EXPECT_EQ(outcome.stop, c.stop) << c.what;
        // A refused read stops at the charge that passes its budget, not after the whole file.
        if (c.stop == WorkStop::kOverBudget) {
            // A refusal may pass its budget by less than an eighth: with 8,000,000 allowed it must
            // stop below 9,000,000.
            EXPECT_LT(outcome.spent, outcome.budget + outcome.budget / 8) << c.what;
        }
    }
}

TEST(HostileRasterFiles, ACancelledReadStopsWithItsOwnCode)
{
    const std::vector<std::uint8_t> jpeg = JpegWithRepeatedScans(64, 0);
    const std::vector<std::uint8_t> png = PngWithEmptyDataChunks(0);
    auto cancel = std::make_shared<CReadCancel>();
    // The token is cancelled before it is installed, so each read must end with KIT_ERR_CANCELLED,
    // and the one reused block must be left empty after each.
    cancel->Cancel();
    const CReadCancelScope installed(cancel);
    KitPixelBlock block;
    auto jpegSource = KitSource::FromMemory(jpeg.data(), jpeg.size());
    EXPECT_EQ(KitReadJPEG(*jpegSource, 8, block), KIT_ERR_CANCELLED);
    EXPECT_TRUE(block.Empty());
    auto pngSource = KitSource::FromMemory(png.data(), png.size());
    EXPECT_EQ(KitReadPNG(*pngSource, 24, block), KIT_ERR_CANCELLED);
    EXPECT_TRUE(block.Empty());
}

TEST(HostileRasterFiles, SmallOnesAreFuzzSeeds)
{
    // Seed paths include subfolders such as bitmap_load and psd, which ofstream does not create,
    // so a missing one shows as a failed good().
    const char* corpus = std::getenv("HALVORA_WRITE_FUZZ_SEEDS");
    if (!corpus)
        GTEST_SKIP() << "set HALVORA_WRITE_FUZZ_SEEDS to the corpus folder to write the seeds";
    for (const HostileCase& c : HostileCases()) {
        if (!c.seed)
            continue;
        std::ofstream out(std::string(corpus) + "/" + c.seed, std::ios::binary);
        out.write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
        EXPECT_TRUE(out.good()) << c.seed;
    }
}

TEST(HostileRasterFiles, APcxTooLargeToHoldIsRefusedFromItsHeader)
{
    const std::vector<std::uint8_t> large = PcxOfRuns(8000), small = PcxOfRuns(64);
    KitPixelBlock block;
    {
        CWorkMeterScope meter;
        auto source = KitSource::FromMemory(large.data(), large.size());
        // The header claims 64 million pixels.
        EXPECT_EQ(KitReadMagick(*source, KIT_FORMAT_PCX, 24, block), KIT_ERR_TOO_LARGE);
        EXPECT_EQ(meter.Meter().Spent(), 0u);  // no row decoded to find its size
    }
    auto source = KitSource::FromMemory(small.data(), small.size());
    ASSERT_EQ(KitReadMagick(*source, KIT_FORMAT_PCX, 24, block), KIT_OK);
    EXPECT_EQ(block.width, 64);
    EXPECT_EQ(block.pixels[0], 0x80);
}

TEST(HostileRasterFiles, PcxLinesFarLongerThanThePictureAreRefusedFromTheHeader)
{
    // 16 pixels wide, each of 2048 lines 65,534 bytes long: the library would expand every run
    // twice (to measure the picture, then to read it) without reporting its progress.
    const std::vector<std::uint8_t> longLines = PcxOfRuns(16, 65534, 2048), ordinary = PcxOfRuns(16, 16, 2048);
    KitPixelBlock block;
    {
        CWorkMeterScope meter;
        auto source = KitSource::FromMemory(longLines.data(), longLines.size());
        // Each of the 2048 lines is 1,041 runs for 16 pixels: 134,213,632 bytes to expand from
        // about 4.3 MB of file.
        EXPECT_EQ(KitReadMagick(*source, KIT_FORMAT_PCX, 24, block), KIT_ERR_UNSUPPORTED);
        EXPECT_EQ(meter.Meter().Stop(), WorkStop::kOverBudget);
    }
    auto source = KitSource::FromMemory(ordinary.data(), ordinary.size());
    EXPECT_EQ(KitReadMagick(*source, KIT_FORMAT_PCX, 24, block), KIT_OK);
}

TEST(HostileRasterFiles, AStripOrTileHeldWholePastTheReadsMemoryIsRefusedUnread)
{
    // An 8192 pixel square in one tile: libtiff's reader would hold the tile and its RGBA rows
    // beside the picture, more than a read may hold. Its data is never touched.
    const std::vector<std::uint8_t> tiff = TiffWithOneTile(8192, 8192);
    // The tile is 8192² / 900 = 74,565 bytes when the packed length is smaller, so the last 70,000
    // bytes lie inside it and any read of its data faults.
    const GuardedBytes guarded(tiff, tiff.size() - 70000, tiff.size());
    auto source = guarded.Source();
    KitPixelBlock block;
    EXPECT_EQ(KitReadTIFF(*source, 0, 24, block), KIT_ERR_TOO_LARGE);
    EXPECT_TRUE(block.Empty());
}
