#pragma once
// The pixel data of Radiance files: the run-length coding of one channel, whole scanlines,
// and a validated in-memory copy of a file's pixel data that decodes rows in parallel.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/base/PixelBuffer.h"

class CWorkMeter;

// Scanlines are run-length coded only for widths the 15-bit scanline start can carry.
inline bool RadianceUsesRunLength(int width)
{
    return width >= 8 && width <= 0x7fff;
}

// Appends the run-length coding of count bytes (runs of 4 or more as pairs, the rest as literals).
void EncodeRleChannel(const std::uint8_t* bytes, int count, std::vector<std::uint8_t>& out);

// Appends one run-length coded scanline: the start 2, 2, width >> 8, width & 255, then the
// R, G, B and E channels each coded on its own. scratch is reused between calls.
void EncodeRleScanline(const std::uint8_t* rgbe, int width, std::vector<std::uint8_t>& out,
                       std::vector<std::uint8_t>& scratch);

// A buffer for width x height RGBE pixels, or null when memory is short. Backed by huge pages
// where the kernel allows: filling a big picture page by page costs more than decoding it.
PixelBuffer AllocateRadiancePixels(int width, int height);

class RadiancePixelStream {
public:
    // Reads the rest of the file (never more than the pixels can need) into memory and checks
    // the whole stream before anything is decoded. Returns 0 or the reader's error code -1..-8;
    // a file that shrinks while it is read gives an error like any short file. The bytes read
    // and rows decoded are charged to the work meter of the read running on this thread, if
    // any: -8 (kStopped) when it stops the read, so a cancelled read ends at its next block.
    int Load(std::FILE* file, int width, int height);
    // Decodes the checked stream into width x height x 4 bytes; false when the meter stopped
    // the read part way (the destination is then incomplete).
    bool Decode(std::uint8_t* destination) const;

    static constexpr int kStopped = -8;
    // The width x height x 4 pixels themselves when the whole stream is flat RGBE, so that
    // they need no second copy; null otherwise (decode them). The stream is then empty.
    PixelBuffer TakeFlatPixels();

private:
    bool ReadRest(std::FILE* file, std::size_t limit);
    int Scan();

    PixelBuffer m_buffer;
    const std::uint8_t* m_bytes = nullptr;
    std::size_t m_size = 0;
    std::vector<std::size_t> m_rowStarts;  // run-length coded rows
    int m_flatFromRow = 0;                 // rows from here on are flat RGBE
    std::size_t m_flatOffset = 0;
    int m_width = 0;
    int m_height = 0;
    CWorkMeter* m_meter = nullptr;  // of the read that loaded the stream, or null
};
