#pragma once
// The 16-bit RGB TIFF of the tone-mapped picture: a fixed 1136-byte block (header, image
// directory, Exif directory and their values, little-endian) followed by the uncompressed
// pixel rows as one strip, three unsigned 16-bit samples a pixel.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/SafeFileWriter.h"

inline constexpr std::size_t kTiff16HeaderSize = 1136;

enum TiffFieldType : std::uint16_t {
    kTiffAscii = 2,
    kTiffShort = 3,
    kTiffLong = 4,
    kTiffRational = 5,
};

// Appends one 12-byte entry to the directory whose entry count is at ifd and counts it. A
// single SHORT goes into the first two bytes of the value field; any other value is stored as
// a 32-bit number (the value itself, or the offset of the values).
void AddTiffIfdEntry(std::uint8_t* ifd, std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value);

// Fills the 1136-byte header block for a picture of the given size.
void BuildTiff16Header(std::uint8_t* header, int width, int height);

// Writes the picture (width x height x 3 values, rows top first) to path through a temporary
// file renamed over it. False, leaving any file at path untouched, when there are no pixels,
// the size is not a picture's or any write fails.
bool WriteTiff16(const std::string& path, const std::uint16_t* pixels, int width, int height,
                 LinkRule links = LinkRule::kFollow);
