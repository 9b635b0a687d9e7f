#pragma once
// JPEG reading and writing through libjpeg-turbo: header and density, decoding at 1/1 to
// 1/8 scale, the markers kept from the last read, and the markers and sampling factors
// queued for the next write. Queues and the read scale are per thread, as the last error is.

#include <cstdint>
#include <vector>

#include "platform/kit/KitPixelBlock.h"
#include "platform/kit/codecs/KitImageInfo.h"
#include "platform/kit/io/KitSource.h"

struct KitJpegMarker {
    int code = 0;                    // 0xE0..0xEF for APPn, 0xFE for COM
    std::vector<std::uint8_t> data;  // the whole segment: FF, code, two length bytes, payload
};

// Width, height, bits (8 grey, 24 colour) and the JFIF density (unit 0, 1 or 2).
int KitGetJpegInfo(KitSource& source, KitImageInfo& info);

// Denominator of the scale for the next reads on this thread: 1, 2, 4 or 8.
void KitSetJpegReadScale(int denominator);

// Decodes at 24 (R, G, B) or 8 (grey) bits per pixel at the current read scale. The APPn and
// COM markers of the file replace those kept from the previous read. Returns the error code.
int KitReadJPEG(KitSource& source, int bitsPerPixel, KitPixelBlock& block);
const std::vector<KitJpegMarker>& KitGetJpegMarkers();
void KitClearJpegMarkers();

// Markers queued here are written after the JFIF header of every following JPEG written on
// this thread, until cleared. payload excludes the marker code and the length bytes.
void KitClearJpegWriteMarkers();
void KitAddJpegWriteMarker(int code, const std::uint8_t* payload, std::size_t size);
// Sampling factors (1..4) per component (up to 3) for the following writes; null for the
// library's defaults (2x2 chroma subsampling).
void KitSetJpegSamplingFactors(const int* horizontal, const int* vertical);

struct KitJpegWriteOptions {
    int quality = 75;
    bool progressive = false;
    KitResolution density;  // JFIF unit 0, 1 or 2; zero densities are written as 1
};

// Writes 24-bit R, G, B or 8-bit grey rows (unpadded). Returns the error code.
int KitWriteJPEG(KitDestination& destination, const std::uint8_t* pixels, int width, int height,
                 int bitsPerPixel, const KitJpegWriteOptions& options);
