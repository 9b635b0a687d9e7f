/*
 * Reads PNGs through libpng into 24- or 32-bit blocks and writes blocks back out as PNG. Bytes
 * come from a KitSource and go to a KitDestination through callbacks. Every libpng error longjmps
 * from SilentError back to the setjmp in ReadPngRows or WritePngRows, which hold only plain data.
 * The public calls then destroy libpng's structs and set the last error. Text chunks queue per
 * thread and are attached at write time.
 */
#include "platform/kit/KitPng.h"

#include <png.h>

#include <csetjmp>
#include <vector>

#include "platform/base/SizeLimits.h"
#include "platform/kit/KitError.h"

namespace {

struct PngTextEntry {
    std::string text;
    std::string keyword;
    int compression;
};

// This thread's queued chunks; a write reads the queue without emptying it, so it stays until
// KitClearPngText.
thread_local std::vector<PngTextEntry> t_pendingText;

// Deflate cannot expand data by more than about 1032:1, so a stream smaller than this
// fraction of the raw rows cannot hold them: reject before allocating.
constexpr std::uint64_t kMaxDeflateRatio = 1100;

// A short read raises png_error, which lands in ReadPngRows' setjmp branch; a truncated file
// therefore ends as KIT_ERR_CORRUPT.
void ReadFromSource(png_structp png, png_bytep data, png_size_t length)
{
    auto* source = static_cast<KitSource*>(png_get_io_ptr(png));
    if (source->Read(data, length) != length)
        png_error(png, "read past end of data");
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
// libpng requires its error handler not to return, so it jumps to the active png_jmpbuf; warnings
// are dropped.
void SilentError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Carries inputs and the result across the setjmp; error starts at KIT_OK and keeps the first code
// set.
struct ReadState {
    KitSource* source;
    int bitsPerPixel;
    KitPixelBlock* block;
    std::vector<png_bytep>* rows;
    int error;
};

// After these steps every pixel is 8-bit R, G, B, plus an opaque 0xFF alpha for 32 bits or with
// alpha removed for 24. Interlace handling makes png_read_image deliver whole final rows.
void SetReadTransforms(png_structp png, png_infop info, int bitsPerPixel)
{
    const int colorType = png_get_color_type(png, info);
    png_set_expand(png);  // palette and low-depth grey to 8 bits, tRNS to alpha
    png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (bitsPerPixel == 32)
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    else
        png_set_strip_alpha(png);
    png_set_interlace_handling(png);
}

// Only plain data lives in this frame, so libpng's longjmp leaves nothing to destroy.
void ReadPngRows(png_structp png, png_infop info, ReadState& state)
{
    if (setjmp(png_jmpbuf(png))) {
        if (state.error == KIT_OK)
            state.error = KIT_ERR_CORRUPT;
        return;
    }
    png_set_read_fn(png, state.source, ReadFromSource);
    // Headers wider or taller than kMaxImageSide fail inside png_read_info and take the setjmp
    // path.
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!CheckedPixelCount(width, height)) {
        state.error = KIT_ERR_TOO_LARGE;
        return;
    }
    SetReadTransforms(png, info, state.bitsPerPixel);
    // Needed so png_get_rowbytes below reports the transformed row size, not the file's own.
    png_read_update_info(png, info);
    // Each row plus its filter byte. Example: 1000 x 1000 at 24 bits gives 1000 * 3001 = 3,001,000
    // bytes, so at least 2729 bytes must remain in the source (2729 * 1100 >= 3,001,000).
    const std::uint64_t rawBytes = std::uint64_t(height) * (png_get_rowbytes(png, info) + 1);
    const std::uint64_t left = state.source->Size() - state.source->Position();
    if (left * kMaxDeflateRatio < rawBytes) {
        state.error = KIT_ERR_READ;
        return;
    }
    // The block is sized at width times bytes per pixel; any other row size would overrun or leave
    // gaps, so it is refused before allocating.
    if (png_get_rowbytes(png, info) != std::size_t(width) * (state.bitsPerPixel / 8)) {
        state.error = KIT_ERR_UNSUPPORTED;
        return;
    }
    if (!state.block->Allocate(int(width), int(height), state.bitsPerPixel)) {
        state.error = KIT_ERR_MEMORY;
        return;
    }
    // Row pointers into the block, top row first, RowBytes apart; the vector belongs to
    // KitReadPNG, so a longjmp skips no destructor here.
    state.rows->resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        (*state.rows)[y] = state.block->pixels.get() + std::size_t(y) * state.block->RowBytes();
    png_read_image(png, state.rows->data());
    // Reads the chunks after the image data without keeping them; an error there still fails the
    // whole read.
    png_read_end(png, nullptr);
}

struct WriteState {
    KitDestination* destination;
    const std::vector<png_bytep>* rows;
    const std::vector<png_text>* texts;
    int width, height, colorType;
};

bool WritePngRows(png_structp png, png_infop info, const WriteState& state)
{
    // Any libpng error during the write, including a failed destination write, comes back here as
    // false.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, state.destination, WriteToDestination, FlushDestination);
    png_set_IHDR(png, info, state.width, state.height, 8, state.colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!state.texts->empty())
        png_set_text(png, info, const_cast<png_textp>(state.texts->data()), int(state.texts->size()));
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(state.rows->data()));
    png_write_end(png, info);
    return true;
}

}  // namespace

int KitReadPNG(KitSource& source, int bitsPerPixel, KitPixelBlock& block)
{
    // Emptied first, so the block is empty on every failure path, even the bad-argument one.
    block.Release();
    if (bitsPerPixel != 24 && bitsPerPixel != 32) {
        KitSetLastError(KIT_ERR_BAD_PARAM);
        return KIT_ERR_BAD_PARAM;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentError, SilentWarning);
    // Making info only when png exists; destroying with a null png is accepted by libpng.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        KitSetLastError(KIT_ERR_MEMORY);
        return KIT_ERR_MEMORY;
    }
    // Declared here rather than in ReadPngRows so that a longjmp there leaves no object unwound.
    std::vector<png_bytep> rows;
    ReadState state{&source, bitsPerPixel, &block, &rows, KIT_OK};
    ReadPngRows(png, info, state);
    png_destroy_read_struct(&png, &info, nullptr);
    // Drops a block that was allocated before a later error, such as a damaged row.
    if (state.error != KIT_OK)
        block.Release();
    KitSetLastError(state.error);
    return state.error;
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
                std::size_t stride, int bitsPerPixel)
{
    if (!pixels || !CheckedPixelCount(width, height) || (bitsPerPixel != 24 && bitsPerPixel != 32)) {
        KitSetLastError(KIT_ERR_BAD_PARAM);
        return KIT_ERR_BAD_PARAM;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentError, SilentWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        KitSetLastError(KIT_ERR_MEMORY);
        return KIT_ERR_MEMORY;
    }
    // Rows are stride bytes apart; stride may be larger than the packed row.
    std::vector<png_bytep> rows(height);
    for (int y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(pixels + std::size_t(y) * stride);
    std::vector<png_text> texts;
    // The png_text entries point into the queued strings, so the queue must stay untouched until
    // the write ends. KIT_PNG_TEXT_ZLIB becomes zTXt; any other value becomes an uncompressed tEXt
    // chunk.
    for (PngTextEntry& entry : t_pendingText) {
        png_text text{};
        text.compression = entry.compression == KIT_PNG_TEXT_ZLIB ? PNG_TEXT_COMPRESSION_zTXt : PNG_TEXT_COMPRESSION_NONE;
        text.key = entry.keyword.data();
        text.text = entry.text.data();
        text.text_length = entry.text.size();
        texts.push_back(text);
    }
    const WriteState state{&destination, &rows, &texts, width, height,
                           bitsPerPixel == 32 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB};
    const bool ok = WritePngRows(png, info, state);
    png_destroy_write_struct(&png, &info);
    // Every libpng failure maps to KIT_ERR_WRITE; a failed argument check returned earlier.
    const int error = ok ? KIT_OK : KIT_ERR_WRITE;
    KitSetLastError(error);
    return error;
}
