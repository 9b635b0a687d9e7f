/*
 * Reads the merged composite image of a PSD or large-format file as 24-bit RGB or 8-bit indexed
 * pixels, and reports its header and palette. Prepare rewinds the source, checks the header and
 * skips to the compression code. Decode then reads the channel planes one after another, either
 * straight into the picture or into an interleaved sample buffer, and converts or quantises
 * afterwards. The public functions pass every code through KitFail.
 */
#include "platform/kit/codecs/psd/KitPsd.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/base/ProgressPulse.h"
#include "platform/base/SizeLimits.h"
#include "platform/kit/KitError.h"
#include "platform/kit/KitFinalRows.h"
#include "platform/kit/codecs/psd/KitLabToRgb.h"
#include "platform/kit/codecs/psd/KitPackBits.h"
#include "platform/kit/io/KitByteReader.h"
#include "platform/kit/pixels/KitPalette.h"
#include "platform/kit/pixels/KitQuantize.h"

namespace {

constexpr int kPsdMaxChannels = 56;

// Prepare fills this and every later step reads it. palette is filled only for indexed files;
// compression is 0 for raw rows or 1 for PackBits rows, the only values ReadToImageData lets
// through.
struct PsdLayout {
    KitPsdInfo info;
    bool large = false;  // version 2 (large document format): wider length fields
    KitRgbQuad palette[kKitPaletteSize] = {};
    int compression = 0;
};

// Planes that carry colour; channels after these, such as alpha, are never read.
int ColourChannels(int mode, int fileChannels)
{
    switch (mode) {
    case KIT_PSD_RGB:
    case KIT_PSD_LAB:
        return 3;
    case KIT_PSD_CMYK:
        return 4;
    case KIT_PSD_MULTICHANNEL:
        return fileChannels;
    default:
        return 1;
    }
}

bool IsGreyLike(int mode)
{
    return mode == KIT_PSD_GRAYSCALE || mode == KIT_PSD_DUOTONE || mode == KIT_PSD_BITMAP;
}

// Depth 1 is accepted only with bitmap mode, and bitmap only at depth 1. bitsPerPixel is colour
// planes times depth, so 16-bit RGB gives 48. Sizes are capped at 0x7FFFFFFF so that they fit an
// int.
int ParseHeader(KitByteReader& reader, PsdLayout& layout)
{
    char signature[4];
    std::uint8_t reserved[6];
    std::uint32_t version = 0, channels = 0, height = 0, width = 0, depth = 0, mode = 0;
    if (!reader.Bytes(signature, 4) || !reader.U16(version) || !reader.Bytes(reserved, 6) || !reader.U16(channels) ||
        !reader.U32(height) || !reader.U32(width) || !reader.U16(depth) || !reader.U16(mode))
        return KIT_ERR_READ;
    if (std::memcmp(signature, "8BPS", 4) != 0 || (version != 1 && version != 2) || channels < 1 ||
        channels > kPsdMaxChannels || width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return KIT_ERR_CORRUPT;
    const bool knownDepth = depth == 1 || depth == 8 || depth == 16 || depth == 32;
    if (!knownDepth || (mode == KIT_PSD_BITMAP && depth != 1) || (mode != KIT_PSD_BITMAP && depth == 1))
        return KIT_ERR_CORRUPT;
    KitPsdInfo& info = layout.info;
    info.width = int(width);
    info.height = int(height);
    info.channels = int(channels);
    info.depth = int(depth);
    info.colorMode = int(mode);
    info.bitsPerPixel = ColourChannels(int(mode), int(channels)) * int(depth);
    layout.large = version == 2;
    return KIT_OK;
}

// Multichannel and 32-bit files are rejected, and indexed files are read only at 8 bits, so
// StoreSamples sees depths 1, 8 and 16 only.
bool SupportedForReading(const KitPsdInfo& info)
{
    const int mode = info.colorMode;
    const bool knownMode = mode == KIT_PSD_BITMAP || mode == KIT_PSD_GRAYSCALE || mode == KIT_PSD_INDEXED ||
                           mode == KIT_PSD_RGB || mode == KIT_PSD_CMYK || mode == KIT_PSD_DUOTONE || mode == KIT_PSD_LAB;
    return knownMode && info.depth != 32 && !(mode == KIT_PSD_INDEXED && info.depth != 8);
}

// The section's length field is 4 bytes, or 8 when wideLength; false when either the length read
// or the skip fails.
bool SkipSection(KitByteReader& reader, bool wideLength)
{
    std::uint64_t length = 0;
    std::uint32_t narrow = 0;
    if (wideLength) {
        if (!reader.U64(length))
            return false;
    } else {
        if (!reader.U32(narrow))
            return false;
        length = narrow;
    }
    return reader.Skip(length);
}

// Colour mode data (the colour table of an indexed file), image resources, layers: up to
// the compression code of the composite image.
int ReadToImageData(KitByteReader& reader, PsdLayout& layout)
{
    std::uint32_t colourDataLength = 0;
    // The length is checked against the data left before any of it is used.
    if (!reader.U32(colourDataLength) || colourDataLength > reader.Remaining())
        return KIT_ERR_READ;
    if (layout.info.colorMode == KIT_PSD_INDEXED) {
        // The indexed colour table is 768 bytes in three runs of 256, one per component; entry i
        // takes byte i of each run.
        std::uint8_t table[768];
        if (colourDataLength < sizeof table)
            return KIT_ERR_CORRUPT;
        if (!reader.Bytes(table, sizeof table))
            return KIT_ERR_READ;
        for (int i = 0; i < kKitPaletteSize; ++i)
            layout.palette[i] = KitRgbQuad{table[512 + i], table[256 + i], table[i], 0};
        colourDataLength -= sizeof table;
    }
    std::uint32_t compression = 0;
    // Order matters: the rest of the colour data, then image resources (always a 4-byte length),
    // then layers (an 8-byte length in version 2), then the 2-byte compression code.
    if (!reader.Skip(colourDataLength) || !SkipSection(reader, false) || !SkipSection(reader, layout.large) ||
        !reader.U16(compression))
        return KIT_ERR_READ;
    if (compression > 1)
        return KIT_ERR_UNSUPPORTED;  // zip-coded composites are rare and not read here
    layout.compression = int(compression);
    return KIT_OK;
}

// Bytes in one row of one plane, rounded up: width 10 gives 2 bytes at depth 1 and 20 at depth 16.
std::size_t FileRowBytes(const KitPsdInfo& info)
{
    return (std::size_t(info.width) * std::size_t(info.depth) + 7) / 8;
}

// One file row as 8-bit samples, written every `step` bytes of out.
void StoreSamples(const KitPsdInfo& info, const std::uint8_t* row, std::uint8_t* out, std::size_t step)
{
    const int width = info.width;
    if (info.depth == 8) {
        for (int x = 0; x < width; ++x, out += step)
            *out = row[x];
    } else if (info.depth == 16) {
        for (int x = 0; x < width; ++x, out += step) {
            // 16-bit samples come high byte first and scale with rounding: 65535 gives 255 and
            // 32768 gives 128.
            const unsigned value = (unsigned(row[2 * x]) << 8) | row[2 * x + 1];
            *out = std::uint8_t((value * 255u + 32767u) / 65535u);
        }
    } else {  // bitmap: 1 is black
        // Bits run from each byte's high bit; a set bit is black.
        for (int x = 0; x < width; ++x, out += step)
            *out = ((row[x >> 3] >> (7 - (x & 7))) & 1u) ? 0 : 255;
    }
}

// The black plane of a CMYK file laid over the three inks already read into R, G, B (all
// stored inverted: 255 is no ink), so that CMYK never needs a copy of all four planes.
void ApplyBlackRow(const KitPsdInfo& info, const std::uint8_t* row, std::uint8_t* black, std::uint8_t* rgb)
{
    // Each ink is scaled by black with rounding: ink 200 and black 128 give (25600 + 127) / 255 =
    // 100.
    StoreSamples(info, row, black, 1);
    for (int x = 0; x < info.width; ++x, rgb += 3)
        for (int c = 0; c < 3; ++c)
            rgb[c] = std::uint8_t((unsigned(rgb[c]) * black[x] + 127u) / 255u);
}

// Reads the first `planes` channels of the composite, interleaved `outPlanes` a pixel into
// out; with four planes into three, the fourth is CMYK's black, applied as it is read. When
// finished is set (out is its pixels, kept as read), each row of the last plane completes it.
int ReadChannels(KitByteReader& reader, const PsdLayout& layout, int planes, std::uint8_t* out, int outPlanes,
                 const KitPixelBlock* finished)
{
    const KitPsdInfo& info = layout.info;
    const std::size_t rowBytes = FileRowBytes(info);
    // Rows are ordered plane by plane: all rows of plane 0, then all of plane 1, and so on.
    const std::size_t rows = std::size_t(info.height) * std::size_t(planes);
    std::vector<std::uint32_t> packedSizes;
    // The count table lists the rows of every channel, height times channels entries of 2 bytes (4
    // in version 2). Only the first rows counts are read and the rest are skipped. The table and
    // the counts' total are both checked against the data left.
    if (layout.compression == 1) {
        const std::size_t countBytes = layout.large ? 4 : 2;
        const std::uint64_t tableBytes = std::uint64_t(info.height) * std::uint64_t(info.channels) * countBytes;
        if (tableBytes > reader.Remaining())
            return KIT_ERR_READ;
        packedSizes.resize(rows);
        std::uint64_t total = 0;
        for (std::uint32_t& size : packedSizes) {
            if (!(layout.large ? reader.U32(size) : reader.U16(size)))
                return KIT_ERR_READ;
            total += size;
        }
        if (!reader.Skip(tableBytes - rows * countBytes) || total > reader.Remaining())
            return KIT_ERR_READ;
    } else if (std::uint64_t(rowBytes) * rows > reader.Remaining()) {
        return KIT_ERR_READ;
    }
    std::vector<std::uint8_t> packed, row(rowBytes);
    // Needed only when CMYK's fourth plane is folded into three outputs.
    std::vector<std::uint8_t> black(outPlanes < planes ? std::size_t(info.width) : 0);
    const std::size_t pixelStep = std::size_t(outPlanes);
    const std::size_t outRow = std::size_t(info.width) * pixelStep;
    for (std::size_t r = 0; r < rows; ++r) {
        if (layout.compression == 1) {
            packed.resize(packedSizes[r]);
            if (!reader.Bytes(packed.data(), packed.size()))
                return KIT_ERR_READ;
            if (!KitUnpackBits(packed.data(), packed.size(), row.data(), rowBytes))
                return KIT_ERR_CORRUPT;
        } else if (!reader.Bytes(row.data(), rowBytes)) {
            return KIT_ERR_READ;
        }
        // With height 100, row 250 is plane 2, y 50.
        const std::size_t plane = r / std::size_t(info.height);
        const std::size_t y = r % std::size_t(info.height);
        // Planes below outPlanes go to their slot in each pixel. The only other plane, CMYK's
        // black when writing three, darkens the inks already stored.
        if (plane < pixelStep)
            StoreSamples(info, row.data(), out + y * outRow + plane, pixelStep);
        else
            ApplyBlackRow(info, row.data(), black.data(), out + y * outRow);
        // A row is final only once its last plane is in, so rows 0..y, (y + 1) * outRow bytes, are
        // reported.
        if (finished && plane + 1 == std::size_t(planes))
            KitReportFinalRows(*finished, (y + 1) * outRow);
    }
    return KIT_OK;
}

// One row of interleaved file samples to R, G, B; Lab rows may be converted in place.
void SamplesToRgbRow(const PsdLayout& layout, const std::uint8_t* samples, std::uint8_t* rgb, std::size_t width)
{
    // Grey, duotone and bitmap take the default and repeat into R, G and B.
    switch (layout.info.colorMode) {
    case KIT_PSD_RGB:
        std::memcpy(rgb, samples, 3 * width);
        break;
    case KIT_PSD_LAB:
        KitLabToRgb::Shared().Convert(samples, rgb, width);
        break;
    case KIT_PSD_CMYK:
        // Stored inverted: 255 is no ink.
        for (std::size_t i = 0; i < width; ++i, rgb += 3, samples += 4)
            for (int c = 0; c < 3; ++c)
                rgb[c] = std::uint8_t((unsigned(samples[c]) * samples[3] + 127u) / 255u);
        break;
    case KIT_PSD_INDEXED:
        for (std::size_t i = 0; i < width; ++i, rgb += 3) {
            const KitRgbQuad& entry = layout.palette[samples[i]];
            rgb[0] = entry.red;
            rgb[1] = entry.green;
            rgb[2] = entry.blue;
        }
        break;
    default:
        for (std::size_t i = 0; i < width; ++i, rgb += 3)
            rgb[0] = rgb[1] = rgb[2] = samples[i];
        break;
    }
}

// Interleaved file samples (`planes` a pixel) to R, G, B rows, rows shared among the threads.
void SamplesToRgb(const PsdLayout& layout, int planes, const std::uint8_t* samples, std::uint8_t* rgb)
{
    const std::size_t width = std::size_t(layout.info.width);
    // Each row writes only its own output, and in-place Lab rows start at the same offset in
    // samples and picture, so rows can run on any thread.
    ParallelForWithPulse(0, layout.info.height, width, [&](int y) {
        SamplesToRgbRow(layout, samples + std::size_t(y) * width * std::size_t(planes),
                        rgb + std::size_t(y) * width * 3, width);
    });
}

// A cheap bound before allocating: run-length rows take at least 2 bytes per 128, so a short
// file cannot make the reader allocate far more than its data could fill.
bool DataCanCoverImage(const KitByteReader& reader, const PsdLayout& layout, int planes)
{
    const std::uint64_t rowBytes = FileRowBytes(layout.info);
    const std::uint64_t rows = std::uint64_t(layout.info.height) * std::uint64_t(planes);
    // Width 1000 at 8 bits, three planes, height 100, run-length: 300 rows of at least 16 bytes
    // each plus a 600-byte table, so 5400 bytes must remain.
    const std::uint64_t perRow = layout.compression == 1 ? 2 * ((rowBytes + 127) / 128) : rowBytes;
    const std::uint64_t table = layout.compression == 1 ? rows * (layout.large ? 4 : 2) : 0;
    return table + rows * perRow <= reader.Remaining();
}

int Prepare(KitSource& source, PsdLayout& layout, KitByteReader& reader)
{
    // Rewinding lets one source be prepared more than once, as KitGetPsdPalette does before
    // calling KitReadPSD.
    if (!source.Rewind())
        return KIT_ERR_READ;
    int error = ParseHeader(reader, layout);
    if (error != KIT_OK)
        return error;
    if (!SupportedForReading(layout.info))
        return KIT_ERR_UNSUPPORTED;
    if (!CheckedPixelCount(layout.info.width, layout.info.height))
        return KIT_ERR_TOO_LARGE;
    const int planes = ColourChannels(layout.info.colorMode, layout.info.channels);
    // A CMYK file, for instance, must have at least 4 channels.
    if (layout.info.channels < planes)
        return KIT_ERR_CORRUPT;
    return ReadToImageData(reader, layout);
}

int Decode(KitSource& source, int bitsPerPixel, KitPixelBlock& block, KitRgbQuad* palette, int* paletteCount)
{
    PsdLayout layout;
    KitByteReader reader(source);
    int error = Prepare(source, layout, reader);
    if (error != KIT_OK)
        return error;
    const KitPsdInfo& info = layout.info;
    const int planes = ColourChannels(info.colorMode, info.channels);
    const std::size_t pixels = std::size_t(info.width) * std::size_t(info.height);
    // RGB, Lab and CMYK samples take the room of the R, G, B they become: read into the
    // picture, Lab is converted where it lies and CMYK as its black plane arrives.
    const bool inkInPicture = bitsPerPixel == 24 && info.colorMode == KIT_PSD_CMYK;
    const bool samplesInPicture =
        inkInPicture || (bitsPerPixel == 24 && (info.colorMode == KIT_PSD_RGB || info.colorMode == KIT_PSD_LAB));
    // One-plane files at 8 bits keep their samples as the indices, read straight into the picture.
    const bool directIndex = planes == 1 && bitsPerPixel == 8;

    // Checked before the picture is allocated.
    if (!DataCanCoverImage(reader, layout, planes))
        return KIT_ERR_READ;
    std::vector<std::uint8_t> samples;
    KitPixelBlock result;
    result.roomBitsPerPixel = block.roomBitsPerPixel;
    if (!result.Allocate(info.width, info.height, bitsPerPixel))
        return KIT_ERR_MEMORY;
    // A sample buffer exists only when nothing is read straight into the picture; whether it is
    // empty picks the target of ReadChannels.
    if (!samplesInPicture && !directIndex)
        samples.resize(pixels * std::size_t(planes));
    // RGB and CMYK rows read into the picture are final with their last plane; Lab's change after.
    const bool finalAsRead = samplesInPicture && info.colorMode != KIT_PSD_LAB;
    error = ReadChannels(reader, layout, planes, samples.empty() ? result.pixels.get() : samples.data(),
                         inkInPicture ? 3 : planes, finalAsRead ? &result : nullptr);
    if (error != KIT_OK)
        return error;

    KitRgbQuad outPalette[kKitPaletteSize] = {};
    int outCount = 0;
    // Indexed files keep their own colours; grey, duotone and bitmap get a grey palette.
    if (directIndex) {
        if (info.colorMode == KIT_PSD_INDEXED)
            std::memcpy(outPalette, layout.palette, sizeof outPalette);
        else
            KitMakeGreyPalette(outPalette);
        outCount = kKitPaletteSize;
    } else if (bitsPerPixel == 24 && info.colorMode != KIT_PSD_RGB && !inkInPicture) {
        const std::uint8_t* from = samplesInPicture ? result.pixels.get() : samples.data();
        SamplesToRgb(layout, planes, from, result.pixels.get());
    } else if (bitsPerPixel == 8) {
        std::vector<std::uint8_t> rgb(pixels * 3);
        SamplesToRgb(layout, planes, samples.data(), rgb.data());
        std::vector<std::uint8_t>().swap(samples);
        const std::size_t stride = std::size_t(info.width) * 3;
        if (!KitQuantizeTo8(rgb.data(), info.width, info.height, stride, kKitPaletteSize, outPalette, &outCount,
                            result.pixels.get(), std::size_t(info.width)))
            return KitGetLastError() ? KitGetLastError() : KIT_ERR_MEMORY;
    }
    if (palette)
        std::memcpy(palette, outPalette, sizeof outPalette);
    if (paletteCount)
        *paletteCount = outCount;
    // The caller's block is replaced only on success; on error it stays released by KitReadPSD.
    block = std::move(result);
    return KIT_OK;
}

}  // namespace

int KitGetPsdHeader(KitSource& source, KitPsdInfo& info)
{
    PsdLayout layout;
    KitByteReader reader(source);
    // Only the header is parsed; info is left unchanged on error.
    const int error = source.Rewind() ? ParseHeader(reader, layout) : KIT_ERR_READ;
    if (error == KIT_OK)
        info = layout.info;
    return KitFail(error);
}

int KitReadPSD(KitSource& source, int bitsPerPixel, KitPixelBlock& block, KitRgbQuad* palette, int* paletteCount)
{
    // Released first so that the block is empty on every failure; std::bad_alloc from allocations
    // is caught below.
    block.Release();
    if (bitsPerPixel != 8 && bitsPerPixel != 24)
        return KitFail(KIT_ERR_BAD_PARAM);
    try {
        return KitFail(Decode(source, bitsPerPixel, block, palette, paletteCount));
    } catch (const std::bad_alloc&) {
        block.Release();
        return KitFail(KIT_ERR_MEMORY);
    }
}

int KitGetPsdPalette(KitSource& source, KitRgbQuad* palette, int* count)
{
    if (!palette || !count)
        return KitFail(KIT_ERR_BAD_PARAM);
    // Only colour files need their pixels: their palette is the quantiser's.
    PsdLayout layout;
    KitByteReader reader(source);
    const int error = Prepare(source, layout, reader);
    if (error != KIT_OK)
        return KitFail(error);
    // Indexed and grey-like files answer from the layout alone. Colour files are decoded at 8 bits
    // and the pixels dropped, and KitReadPSD rewinds the source itself.
    if (layout.info.colorMode == KIT_PSD_INDEXED || IsGreyLike(layout.info.colorMode)) {
        if (layout.info.colorMode == KIT_PSD_INDEXED)
            std::memcpy(palette, layout.palette, sizeof(KitRgbQuad) * kKitPaletteSize);
        else
            KitMakeGreyPalette(palette);
        *count = kKitPaletteSize;
        return KitFail(KIT_OK);
    }
    KitPixelBlock block;
    return KitReadPSD(source, 8, block, palette, count);
}
