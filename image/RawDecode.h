#pragma once
// Camera RAW files through LibRaw: identification, decoding with the camera's white balance
// into linear sRGB, the exposure bias of the shot and the embedded thumbnail. Every routine but
// RawPictureSize reads in a reader process (ReaderDoor.h) unless decoding here. Outputs are
// R, G, B per pixel, top row first, with the camera's rotation applied; the caller owns them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/PixelBuffer.h"

// 16-bit samples in a pixel buffer (as a picture taken from a reader is), freed as one.
struct RawSamplesRelease {
    void operator()(std::uint16_t* samples) const { PixelBufferFree()(reinterpret_cast<std::uint8_t*>(samples)); }
};
using RawSamples16 = std::unique_ptr<std::uint16_t[], RawSamplesRelease>;

// 16-bit linear RGB, or null when the file cannot be opened or is not a supported RAW file.
RawSamples16 RawDecode16(const std::string& path, int& width, int& height);
// 8-bit linear RGB (see RawCopyRgb8), or null. An embedded thumbnail is also written beside the
// file as "<name without extension>.thumb.<jpg|ppm>" unless such a file exists already.
PixelBuffer RawDecode8(const std::string& path, int& width, int& height);
// The exposure bias in EV, 0 on failure; make and model (64-byte buffers) are filled only on success.
// found, when given, tells whether the file recorded a bias at all.
float RawReadInfo(const std::string& path, char* make, char* model, bool* found = nullptr);
// 1 when a JPEG thumbnail was written to outputPath, 3 when the thumbnail is of another
// kind (nothing written), 0 without a thumbnail or on failure.
int RawExtractThumb(const std::string& path, const std::string& outputPath);

// The sensor's size from the file's identification, without decoding; false when it is not a
// RAW file the decoder knows.
bool RawPictureSize(const std::string& path, int& width, int& height);

// The embedded JPEG thumbnail's bytes, empty without one (or with a thumbnail of another kind).
std::vector<std::uint8_t> RawThumbnailJpeg(const std::string& path);

// The 8-bit value of each 16-bit linear value: v >> 6 below 16384, 255 above.
void RawCopyRgb8(const std::uint16_t* source, std::size_t count, std::uint8_t* destination);

// Where RawDecode8 puts the thumbnail of the RAW file at path, for a thumbnail of that extension.
std::string RawThumbnailPath(const std::string& path, const std::string& extension);
