/*
 * Writes a 16-bit RGB TIFF as one fixed header block followed by the pixel rows. BuildTiff16Header
 * zeroes the block and writes the "II" byte-order mark and the number 42. It then appends the
 * image and Exif directory entries through AddTiffIfdEntry, which reads and raises each
 * directory's entry count, and places the texts, rationals and sample sizes at the fixed offsets
 * below. WriteTiff16 checks the size, writes that block, then writes each row converted to
 * little-endian bytes, pulsing progress per row. It commits only when every write succeeded.
 */
#include "tonemap/engine/Tiff16Writer.h"

#include <cstring>
#include <vector>

#include "platform/base/FileFailure.h"
#include "platform/base/ProgressPulse.h"
#include "platform/base/SafeFileWriter.h"
#include "platform/base/SizeLimits.h"

namespace {

// The block's layout starts with the 8-byte header. The image directory sits at 10 and holds 21
// entries: 2 + 21 x 12 = 254 bytes, so its zero next-directory link takes 264..267. The Exif
// directory sits at 282 and takes 2 + 4 x 12 = 50 bytes. The values those entries point to sit at
// the offsets below.
constexpr std::uint32_t kImageIfdOffset = 10;
constexpr std::uint32_t kExifIfdOffset = 282;
constexpr std::size_t kIfdEntrySize = 12;
// The Exif directory's next-directory link sits right behind its four entries (332..335), so
// the sample sizes live in the spare bytes behind the image directory instead.
constexpr std::uint32_t kBitsPerSampleOffset = 268;
constexpr std::uint32_t kExifRationalsOffset = 340;  // exposure time, f-number, focal length
constexpr std::uint32_t kXResolutionOffset = 364;
constexpr std::uint32_t kYResolutionOffset = 372;
// Each text offset leaves room for its string and terminating zero before the next field starts;
// the Artist field's 64 bytes end exactly at 1136.
constexpr std::uint32_t kDescriptionOffset = 380;
constexpr std::uint32_t kMakeOffset = 892;
constexpr std::uint32_t kModelOffset = 956;
constexpr std::uint32_t kSoftwareOffset = 1020;
constexpr std::uint32_t kDateTimeOffset = 1052;
constexpr std::uint32_t kArtistOffset = 1072;
// Three 16-bit samples make 6 bytes a pixel, so a 1000-pixel row is 6000 bytes.
constexpr std::size_t kBytesPerPixel = 6;

// Writes low byte first, matching the "II" order in the header: 0x1234 goes out as 0x34, 0x12.
void Put16(std::uint8_t* at, std::uint32_t value)
{
    at[0] = std::uint8_t(value);
    at[1] = std::uint8_t(value >> 8);
}

void Put32(std::uint8_t* at, std::uint32_t value)
{
    Put16(at, value & 0xFFFF);
    Put16(at + 2, value >> 16);
}

std::uint32_t Get16(const std::uint8_t* at)
{
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8;
}

// An ASCII field counts its terminating zero. Up to four bytes live in the entry itself, as
// readers expect (an empty text is the single zero byte of a zero value field).
void AddAsciiEntry(std::uint8_t* header, std::uint8_t* ifd, std::uint16_t tag, const char* text, std::uint32_t offset)
{
    // "HDR tonemapped" has 14 characters, so its count is 15 and its bytes go to header + offset;
    // "" has count 1 and packs to the value 0.
    const std::uint32_t count = std::uint32_t(std::strlen(text)) + 1;
    std::uint32_t value = offset;
    if (count <= 4) {
        std::uint8_t inlineBytes[4] = {};
        std::memcpy(inlineBytes, text, count);
        // The bytes are packed low byte first, so Put32 lays the characters back out in their
        // original order inside the entry.
        value = std::uint32_t(inlineBytes[0]) | std::uint32_t(inlineBytes[1]) << 8 | std::uint32_t(inlineBytes[2]) << 16 |
                std::uint32_t(inlineBytes[3]) << 24;
    } else {
        std::memcpy(header + offset, text, count);
    }
    AddTiffIfdEntry(ifd, tag, kTiffAscii, count, value);
}

void PutRational(std::uint8_t* header, std::uint32_t offset, std::uint32_t numerator, std::uint32_t denominator)
{
    Put32(header + offset, numerator);
    Put32(header + offset + 4, denominator);
}

// Row y of the picture as little-endian bytes.
void EncodeRow(const std::uint16_t* values, std::size_t count, std::uint8_t* bytes)
{
    for (std::size_t i = 0; i < count; ++i)
        Put16(bytes + 2 * i, values[i]);
}

}  // namespace

void AddTiffIfdEntry(std::uint8_t* ifd, std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value)
{
    // The count starts at 0 only because BuildTiff16Header zeroes the block first. Entries land in
    // call order, so callers must add tags in ascending order, as TIFF readers require.
    const std::uint32_t index = Get16(ifd);
    std::uint8_t* entry = ifd + 2 + index * kIfdEntrySize;
    Put16(entry, tag);
    Put16(entry + 2, type);
    Put32(entry + 4, count);
    // The other two bytes of a single SHORT's field keep the block's zeros.
    if (type == kTiffShort && count == 1)
        Put16(entry + 8, value);
    else
        Put32(entry + 8, value);
    Put16(ifd, index + 1);
}

void BuildTiff16Header(std::uint8_t* header, int width, int height)
{
    std::memset(header, 0, kTiff16HeaderSize);
    header[0] = 'I';
    header[1] = 'I';
    Put16(header + 2, 42);
    Put32(header + 4, kImageIfdOffset);

    // Negative sizes are written as 0.
    const std::uint32_t w = width > 0 ? std::uint32_t(width) : 0;
    const std::uint32_t h = height > 0 ? std::uint32_t(height) : 0;
    std::uint8_t* ifd = header + kImageIfdOffset;
    AddTiffIfdEntry(ifd, 254, kTiffLong, 1, 0);  // NewSubfileType
    AddTiffIfdEntry(ifd, 256, kTiffLong, 1, w);  // ImageWidth
    AddTiffIfdEntry(ifd, 257, kTiffLong, 1, h);  // ImageLength
    AddTiffIfdEntry(ifd, 258, kTiffShort, 3, kBitsPerSampleOffset);
    AddTiffIfdEntry(ifd, 259, kTiffShort, 1, 1);  // Compression: none
    AddTiffIfdEntry(ifd, 262, kTiffShort, 1, 2);  // PhotometricInterpretation: RGB
    AddAsciiEntry(header, ifd, 270, "HDR tonemapped", kDescriptionOffset);
    AddAsciiEntry(header, ifd, 271, "Orvaline", kMakeOffset);
    AddAsciiEntry(header, ifd, 272, "", kModelOffset);
    AddTiffIfdEntry(ifd, 273, kTiffLong, 1, std::uint32_t(kTiff16HeaderSize));  // StripOffsets
    AddTiffIfdEntry(ifd, 277, kTiffShort, 1, 3);                                // SamplesPerPixel
    AddTiffIfdEntry(ifd, 278, kTiffLong, 1, h);                                 // RowsPerStrip
    // The product is taken in 64 bits before it is narrowed to the 32-bit field.
    AddTiffIfdEntry(ifd, 279, kTiffLong, 1, std::uint32_t(std::uint64_t(w) * h * kBytesPerPixel));  // StripByteCounts
    AddTiffIfdEntry(ifd, 282, kTiffRational, 1, kXResolutionOffset);
    AddTiffIfdEntry(ifd, 283, kTiffRational, 1, kYResolutionOffset);
    AddTiffIfdEntry(ifd, 284, kTiffShort, 1, 1);  // PlanarConfiguration: interleaved
    AddTiffIfdEntry(ifd, 296, kTiffShort, 1, 2);  // ResolutionUnit: inch
    AddAsciiEntry(header, ifd, 305, "Halvora HDR", kSoftwareOffset);
    AddAsciiEntry(header, ifd, 306, "", kDateTimeOffset);
    AddAsciiEntry(header, ifd, 315, "", kArtistOffset);
    // Points at the Exif directory built below at 282; that directory's tags must ascend too.
    AddTiffIfdEntry(ifd, 34665, kTiffLong, 1, kExifIfdOffset);  // Exif directory

    std::uint8_t* exif = header + kExifIfdOffset;
    AddTiffIfdEntry(exif, 33434, kTiffRational, 1, kExifRationalsOffset);  // ExposureTime
    AddTiffIfdEntry(exif, 33437, kTiffRational, 1, kExifRationalsOffset + 8);  // FNumber
    AddTiffIfdEntry(exif, 34855, kTiffShort, 1, 100);  // ISOSpeedRatings
    AddTiffIfdEntry(exif, 37386, kTiffRational, 1, kExifRationalsOffset + 16);  // FocalLength

    // Fills the sample-size array that the BitsPerSample entry points to with 16.
    for (int i = 0; i < 4; ++i)
        Put16(header + kBitsPerSampleOffset + 2 * i, 16);
    // Exposure time, f-number and focal length are each 1000000/1000000, that is 1.
    for (std::uint32_t i = 0; i < 3; ++i)
        PutRational(header, kExifRationalsOffset + 8 * i, 1000000, 1000000);
    // 300/1 together with ResolutionUnit inch gives 300 dpi.
    PutRational(header, kXResolutionOffset, 300, 1);
    PutRational(header, kYResolutionOffset, 300, 1);
}

bool WriteTiff16(const std::string& path, const std::uint16_t* pixels, int width, int height, LinkRule links)
{
    // A negative size fails here, while a zero width or height passes.
    if (!pixels || width < 0 || height < 0)
        return false;
    // An empty side makes a header-only file; any other size must be a picture's.
    if (width > 0 && height > 0 && !CheckedByteCount(width, height, kBytesPerPixel)) {
        NoteFileFailure(FileProblem::kTooLarge, path);
        return false;
    }
    CSafeFileWriter file;
    if (!file.Open(path, links))
        return false;
    std::uint8_t header[kTiff16HeaderSize];
    BuildTiff16Header(header, width, height);
    if (!file.Write(header, sizeof header))
        return false;
    // One buffer is reused for every row in file byte order: width 1000 gives 3000 values and 6000
    // bytes.
    const std::size_t rowValues = std::size_t(width) * 3;
    std::vector<std::uint8_t> row(rowValues * 2);
    // The width test keeps a zero-width picture from writing empty rows. A failed write returns
    // before Commit, so nothing is committed.
    for (int y = 0; y < height && width > 0; ++y) {
        EncodeRow(pixels + std::size_t(y) * rowValues, rowValues, row.data());
        if (!file.Write(row.data(), row.size()))
            return false;
        ProgressPulse();
    }
    return file.Commit();
}
