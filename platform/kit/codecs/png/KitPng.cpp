#include "platform/kit/codecs/png/KitPng.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "platform/base/SizeLimits.h"
#include "platform/base/WorkMeter.h"
#include "platform/kit/KitError.h"
#include "platform/kit/KitFinalRows.h"
#include "platform/kit/codecs/png/KitPngDeflate.h"

namespace {

struct PngTextEntry {
    std::string text;
    std::string keyword;
    int compression;
};

thread_local std::vector<PngTextEntry> t_pendingText;

// Deflate cannot expand data by more than about 1032:1, so a stream smaller than this
// fraction of the raw rows cannot hold them: reject before allocating.
constexpr std::uint64_t kMaxDeflateRatio = 1100;
// No ancillary chunk may make libpng allocate more than this.
constexpr png_alloc_size_t kMaxChunkAllocation = 64u << 20;
// Picture data is written in chunks of this size.
constexpr std::size_t kIdatChunkBytes = 1u << 20;
// Ancillary chunks the reader uses; every other one (colour profiles, text, gamma) is skipped
// unread, whatever it claims, so none is ever inflated.
constexpr png_byte kUsedAncillaryChunks[] = {'p', 'H', 'Y', 's', '\0'};
// Walking past one chunk, beside the bytes it holds.
constexpr std::uint64_t kChunkUnits = 64;
constexpr std::size_t kWalkBufferBytes = 64 * 1024;

std::uint32_t BigEndian32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Reads a source forward through a buffer, so that stepping over small chunks costs no
// seek each.
class ForwardReader {
public:
    explicit ForwardReader(KitSource& source) : m_source(source), m_buffer(kWalkBufferBytes) {}

    // The next `size` bytes (at most the buffer's size), or false at the end of the data.
    bool Take(std::uint8_t* out, std::size_t size)
    {
        if (m_end - m_next < size) {
            std::memmove(m_buffer.data(), m_buffer.data() + m_next, m_end - m_next);
            m_end -= m_next;
            m_next = 0;
            m_end += m_source.Read(m_buffer.data() + m_end, m_buffer.size() - m_end);
            if (m_end < size)
                return false;
        }
        std::memcpy(out, m_buffer.data() + m_next, size);
        m_next += size;
        return true;
    }

    // Steps over `size` bytes the caller knows are in the source.
    bool Skip(std::uint64_t size)
    {
        if (size <= m_end - m_next) {
            m_next += std::size_t(size);
            return true;
        }
        const std::uint64_t target = m_source.Position() + (size - (m_end - m_next));
        m_next = m_end = 0;
        return m_source.Seek(target);
    }

private:
    KitSource& m_source;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_next = 0, m_end = 0;
};

// Walks the chunk list before libpng sees it: every chunk's length must fit in the bytes
// that follow it, so no claimed length can make libpng allocate or read for nothing. Each
// chunk is charged to the read's meter; dataEnd receives where the last IDAT's data ends. The
// source is left where it was.
int CheckChunks(KitSource& source, CWorkMeter& meter, std::uint64_t& dataEnd)
{
    const std::uint64_t start = source.Position();
    ForwardReader reader(source);
    std::uint64_t position = start + 8;  // the signature
    int error = reader.Skip(8) ? KIT_OK : KIT_ERR_CORRUPT;
    std::uint8_t header[8];
    while (error == KIT_OK && reader.Take(header, 8)) {
        const std::uint64_t length = BigEndian32(header);
        if (length > 0x7FFFFFFFu || source.Size() - position - 8 < length + 4)
            error = KIT_ERR_CORRUPT;
        else if (!meter.Charge(kChunkUnits))
            error = KitWorkStopError(meter.Stop());
        else if (std::memcmp(header + 4, "IEND", 4) == 0)
            break;
        if (std::memcmp(header + 4, "IDAT", 4) == 0)
            dataEnd = position + 8 + length;
        position += 12 + length;
        if (error == KIT_OK && !reader.Skip(length + 4))
            error = KIT_ERR_CORRUPT;
    }
    return source.Seek(start) ? error : KIT_ERR_READ;
}

void WriteToDestination(png_structp png, png_bytep data, png_size_t length)
{
    auto* destination = static_cast<KitDestination*>(png_get_io_ptr(png));
    if (!destination->Write(data, length))
        png_error(png, "write failed");
}

void FlushDestination(png_structp png)
{
    static_cast<KitDestination*>(png_get_io_ptr(png))->Flush();
}

void SilentWarning(png_structp, png_const_charp) {}
void SilentError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

struct ReadState {
    KitSource* source;
    int bitsPerPixel;
    KitPixelBlock* block;
    KitPalette* palette;
    KitImageInfo* info;  // receives the header when set; the header is all that is read without a block
    std::vector<png_bytep>* rows;
    int error;
    CWorkMeter* meter;
    std::size_t rowBytes;  // of a delivered row
    std::uint64_t dataEnd;  // where the last IDAT's data ends in the source
    bool lastRow;  // the last row is being read, or every row has been
    std::uint64_t tailFree;  // picture data then read free of charge: the last rows' own
    std::uint32_t height;
    bool interlaced;
};

void ReadFromSource(png_structp png, png_bytep data, png_size_t length)
{
    auto& state = *static_cast<ReadState*>(png_get_io_ptr(png));
    const std::uint64_t at = state.source->Position();
    if (state.source->Read(data, length) != length)
        png_error(png, "read past end of data");
    // Picture data past the last row is inflated only to be thrown away, each byte into as
    // many as kMaxDeflateRatio: charged at that rate, a stream that goes on is refused.
    if (!state.lastRow || at >= state.dataEnd)
        return;
    std::uint64_t bytes = std::min<std::uint64_t>(length, state.dataEnd - at);
    const std::uint64_t free = std::min(bytes, state.tailFree);
    state.tailFree -= free;
    bytes -= free;
    if (bytes > 0 && !state.meter->Charge(bytes * kMaxDeflateRatio)) {
        state.error = KitWorkStopError(state.meter->Stop());
        png_longjmp(png, 1);
    }
}

// libpng's row callback, after each row (each pass's row when interlaced) is delivered, with
// the next row's number and pass. libpng inflates what is left of the stream as it finishes
// the last row, so picture data read from the row before it on is charged.
void ChargeRow(png_structp png, png_uint_32 nextRow, int pass)
{
    auto& state = *static_cast<ReadState*>(png_get_error_ptr(png));
    const bool lastPass = !state.interlaced || pass == 6;
    if (lastPass && std::uint64_t(nextRow) + (state.interlaced ? 3 : 1) >= state.height)
        state.lastRow = true;
    if (!state.meter->Charge(state.rowBytes)) {
        state.error = KitWorkStopError(state.meter->Stop());
        png_longjmp(png, 1);
    }
    // A row read in one pass is final once delivered.
    if (!state.interlaced)
        KitReportFinalRows(*state.block, std::size_t(nextRow) * state.block->RowBytes());
}

void ReadFilePalette(png_structp png, png_infop info, KitPalette& palette)
{
    png_colorp colors = nullptr;
    int count = 0;
    if (!png_get_PLTE(png, info, &colors, &count))
        count = 0;
    palette.count = std::min(count, 256);
    for (int i = 0; i < palette.count; ++i)
        palette.entries[i] = {colors[i].blue, colors[i].green, colors[i].red, 0};
}

void SetTrueColourTransforms(png_structp png, int colorType, int bitsPerPixel)
{
    png_set_expand(png);  // palette and low-depth grey to 8 bits, tRNS to alpha
    png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (bitsPerPixel == 32)
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    else
        png_set_strip_alpha(png);
}

// Transforms for an indexed read; false when the file cannot be read at that depth.
bool SetIndexedTransforms(png_structp png, png_infop info, int bitsPerPixel, KitPalette& palette)
{
    const int colorType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (bitsPerPixel == 1) {
        if (depth != 1 || (colorType != PNG_COLOR_TYPE_GRAY && colorType != PNG_COLOR_TYPE_PALETTE))
            return false;
        if (colorType == PNG_COLOR_TYPE_PALETTE)
            ReadFilePalette(png, info, palette);
        else
            palette.SetGreyRamp(2);
        return true;
    }
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_packing(png);
        ReadFilePalette(png, info, palette);
        return true;
    }
    if (colorType != PNG_COLOR_TYPE_GRAY && colorType != PNG_COLOR_TYPE_GRAY_ALPHA)
        return false;
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    palette.SetGreyRamp(256);
    return true;
}

void FillHeaderInfo(png_structp png, png_infop info, KitImageInfo& header)
{
    header.width = int(png_get_image_width(png, info));
    header.height = int(png_get_image_height(png, info));
    header.bitsPerPixel = png_get_bit_depth(png, info) * png_get_channels(png, info);
    header.pngColorType = png_get_color_type(png, info);
    png_uint_32 x = 0, y = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &x, &y, &unit)) {
        header.resolution.x = int(std::min<png_uint_32>(x, 0x7FFFFFFF));
        header.resolution.y = int(std::min<png_uint_32>(y, 0x7FFFFFFF));
        header.resolution.unit = unit;
    }
}

// Only plain data lives in this frame, so libpng's longjmp leaves nothing to destroy.
void ReadPngRows(png_structp png, png_infop info, ReadState& state)
{
    if (setjmp(png_jmpbuf(png))) {
        if (state.error == KIT_OK)
            state.error = KIT_ERR_CORRUPT;
        return;
    }
    png_set_read_fn(png, &state, ReadFromSource);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_set_chunk_malloc_max(png, kMaxChunkAllocation);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kUsedAncillaryChunks, 1);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // The last rows' own data, deflate's overhead on it and a read ahead are never charged.
    state.tailFree = 2 * (std::uint64_t(png_get_rowbytes(png, info)) + 1) + (64u << 10);
    state.height = height;
    state.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    state.lastRow = height <= (state.interlaced ? 2u : 1u);  // no row callback comes before the last
    if (!CheckedPixelCount(width, height)) {
        state.error = KIT_ERR_TOO_LARGE;
        return;
    }
    state.meter->AllowPicture(std::size_t(width) * height);
    if (state.info)
        FillHeaderInfo(png, info, *state.info);
    if (!state.block)
        return;
    if (state.bitsPerPixel >= 24) {
        SetTrueColourTransforms(png, png_get_color_type(png, info), state.bitsPerPixel);
    } else if (!SetIndexedTransforms(png, info, state.bitsPerPixel, *state.palette)) {
        state.error = KIT_ERR_UNSUPPORTED;
        return;
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::uint64_t rawBytes = std::uint64_t(height) * (png_get_rowbytes(png, info) + 1);
    const std::uint64_t left = state.source->Size() - state.source->Position();
    if (left * kMaxDeflateRatio < rawBytes) {
        state.error = KIT_ERR_READ;
        return;
    }
    const std::size_t expectedRowBytes = (std::size_t(width) * state.bitsPerPixel + 7) / 8;
    if (png_get_rowbytes(png, info) != expectedRowBytes) {
        state.error = KIT_ERR_UNSUPPORTED;
        return;
    }
    if (!state.block->Allocate(int(width), int(height), state.bitsPerPixel)) {
        state.error = KIT_ERR_MEMORY;
        return;
    }
    state.rowBytes = expectedRowBytes + 1;
    // Each row charged once, an interlaced one once a pass: 15 rows in 8 over the seven passes.
    state.meter->ExpectWork(std::uint64_t(height) * state.rowBytes * (state.interlaced ? 15 : 8) / 8);
    png_set_read_status_fn(png, ChargeRow);
    state.rows->resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        (*state.rows)[y] = state.block->pixels.get() + std::size_t(y) * state.block->RowBytes();
    png_read_image(png, state.rows->data());
    state.lastRow = true;
    png_read_end(png, nullptr);
}

int RunRead(KitSource& source, int bitsPerPixel, KitPixelBlock* block, KitPalette* palette, KitImageInfo* info)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentError, SilentWarning);
    png_infop pngInfo = png ? png_create_info_struct(png) : nullptr;
    if (!pngInfo) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return KIT_ERR_MEMORY;
    }
    CWorkMeterScope meter;
    std::uint64_t dataEnd = 0;
    if (const int error = CheckChunks(source, meter.Meter(), dataEnd)) {
        png_destroy_read_struct(&png, &pngInfo, nullptr);
        return error;
    }
    std::vector<png_bytep> rows;
    KitPalette scratch;
    ReadState state{&source, bitsPerPixel, block, palette ? palette : &scratch, info, &rows, KIT_OK,
                    &meter.Meter(), 0, dataEnd, false, 0, 0, false};
    png_set_error_fn(png, &state, SilentError, SilentWarning);
    ReadPngRows(png, pngInfo, state);
    png_destroy_read_struct(&png, &pngInfo, nullptr);
    return state.error;
}

struct WriteState {
    KitDestination* destination;
    const std::vector<png_bytep>* rows;
    const std::vector<png_text>* texts;
    const std::vector<png_color>* palette;
    const KitResolution* resolution;
    int width, height, depth, colorType;
    bool dataWrittenByCaller;  // stop after the header chunks
};

bool WritePngRows(png_structp png, png_infop info, const WriteState& state)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, state.destination, WriteToDestination, FlushDestination);
    png_set_IHDR(png, info, state.width, state.height, state.depth, state.colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (state.colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, state.palette->data(), int(state.palette->size()));
    if (state.resolution) {
        const KitResolution& r = *state.resolution;
        png_set_pHYs(png, info, png_uint_32(std::max(r.x, 0)), png_uint_32(std::max(r.y, 0)),
                     r.unit == 1 ? PNG_RESOLUTION_METER : PNG_RESOLUTION_UNKNOWN);
    }
    if (!state.texts->empty())
        png_set_text(png, info, const_cast<png_textp>(state.texts->data()), int(state.texts->size()));
    png_write_info(png, info);
    if (state.dataWrittenByCaller)
        return true;
    png_write_image(png, const_cast<png_bytepp>(state.rows->data()));
    png_write_end(png, info);
    return true;
}

// One chunk straight to the destination: length, type, data and CRC.
bool WriteChunk(KitDestination& destination, const char* type, const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t length[4] = {std::uint8_t(size >> 24), std::uint8_t(size >> 16), std::uint8_t(size >> 8),
                                    std::uint8_t(size)};
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (size)
        crc = crc32(crc, data, uInt(size));
    const std::uint8_t check[4] = {std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), std::uint8_t(crc >> 8),
                                   std::uint8_t(crc)};
    return destination.Write(length, 4) && destination.Write(type, 4) && (size == 0 || destination.Write(data, size)) &&
           destination.Write(check, 4);
}

// The picture data deflated on all cores, in IDAT chunks, then the end chunk.
bool WriteParallelData(KitDestination& destination, const std::uint8_t* pixels, int width, int height,
                       std::size_t stride, int bytesPerPixel)
{
    std::vector<std::uint8_t> pending;
    const auto flush = [&] {
        const bool ok = pending.empty() || WriteChunk(destination, "IDAT", pending.data(), pending.size());
        pending.clear();
        return ok;
    };
    const bool ok = KitDeflatePngRows(pixels, width, height, stride, bytesPerPixel,
                                      [&](const std::uint8_t* data, std::size_t size) {
                                          pending.insert(pending.end(), data, data + size);
                                          return pending.size() < kIdatChunkBytes || flush();
                                      });
    return ok && flush() && WriteChunk(destination, "IEND", nullptr, 0);
}

std::vector<png_text> PendingTextChunks()
{
    std::vector<png_text> texts;
    for (PngTextEntry& entry : t_pendingText) {
        png_text text{};
        text.compression = entry.compression == KIT_PNG_TEXT_ZLIB ? PNG_TEXT_COMPRESSION_zTXt : PNG_TEXT_COMPRESSION_NONE;
        text.key = entry.keyword.data();
        text.text = entry.text.data();
        text.text_length = entry.text.size();
        texts.push_back(text);
    }
    return texts;
}

int ColorTypeFor(int bitsPerPixel, const KitPalette* palette)
{
    switch (bitsPerPixel) {
    case 32: return PNG_COLOR_TYPE_RGB_ALPHA;
    case 24: return PNG_COLOR_TYPE_RGB;
    default: return palette && palette->count > 0 ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY;
    }
}

}  // namespace

int KitGetPngInfo(KitSource& source, KitImageInfo& info)
{
    info = KitImageInfo();
    return KitFail(RunRead(source, 24, nullptr, nullptr, &info));
}

int KitGetPngHeader(KitSource& source, KitImageInfo& info)
{
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    info = KitImageInfo();
    std::uint8_t head[26];
    if (source.Read(head, sizeof head) != sizeof head || std::memcmp(head, kSignature, 8) != 0 ||
        BigEndian32(head + 8) != 13 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return KitFail(KIT_ERR_CORRUPT);
    const int colorType = head[25];
    const int channels = colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1;
    info.width = int(std::min<std::uint32_t>(BigEndian32(head + 16), 0x7FFFFFFF));
    info.height = int(std::min<std::uint32_t>(BigEndian32(head + 20), 0x7FFFFFFF));
    info.bitsPerPixel = head[24] * channels;
    info.pngColorType = colorType;
    return KitFail(KIT_OK);
}

int KitReadPNG(KitSource& source, int bitsPerPixel, KitPixelBlock& block, KitPalette* palette, KitImageInfo* header)
{
    if (header)
        *header = KitImageInfo();
    block.Release();
    if (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32)
        return KitFail(KIT_ERR_BAD_PARAM);
    const int error = RunRead(source, bitsPerPixel, &block, palette, header);
    if (error != KIT_OK)
        block.Release();
    return KitFail(error);
}

void KitClearPngText()
{
    t_pendingText.clear();
}

void KitAddPngText(const std::string& text, const std::string& keyword, int compression)
{
    t_pendingText.push_back({text, keyword, compression});
}

int KitWritePNG(KitDestination& destination, const std::uint8_t* pixels, int width, int height,
                const KitPngWriteOptions& options)
{
    const int bits = options.bitsPerPixel;
    if (!pixels || !CheckedPixelCount(width, height) || (bits != 1 && bits != 8 && bits != 24 && bits != 32))
        return KitFail(KIT_ERR_BAD_PARAM);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentError, SilentWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return KitFail(KIT_ERR_MEMORY);
    }
    const std::size_t stride = options.stride ? options.stride : (std::size_t(width) * bits + 7) / 8;
    std::vector<png_bytep> rows(height);
    for (int y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(pixels + std::size_t(y) * stride);
    const std::vector<png_text> texts = PendingTextChunks();
    const int colorType = ColorTypeFor(bits, options.palette);
    std::vector<png_color> palette;
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        const int count = std::min(options.palette->count, 1 << std::min(bits, 8));
        for (int i = 0; i < count; ++i) {
            const KitRgbQuad& e = options.palette->entries[i];
            palette.push_back({e.red, e.green, e.blue});
        }
    }
    // True-colour rows are deflated on all cores; libpng writes the chunks around them.
    const bool parallel = bits >= 24;
    const WriteState state{&destination, &rows, &texts, &palette, options.resolution,
                           width, height, bits >= 24 ? 8 : bits, colorType, parallel};
    bool ok = WritePngRows(png, info, state);
    png_destroy_write_struct(&png, &info);
    if (ok && parallel)
        ok = WriteParallelData(destination, pixels, width, height, stride, bits / 8);
    return KitFail(ok ? KIT_OK : KIT_ERR_WRITE);
}

int KitWritePNG(KitDestination& destination, const std::uint8_t* pixels, int width, int height,
                std::size_t stride, int bitsPerPixel)
{
    KitPngWriteOptions options;
    options.bitsPerPixel = bitsPerPixel == 32 ? 32 : (bitsPerPixel == 24 ? 24 : 0);
    options.stride = stride;
    return KitWritePNG(destination, pixels, width, height, options);
}
