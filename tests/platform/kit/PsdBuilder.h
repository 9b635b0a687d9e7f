/*
 * Appends PSD bytes to the public vector bytes in file order. The constructor writes the
 * big-endian header: the signature, a 1, six zero bytes, then channels, height, width, depth and
 * mode. Sections then adds the colour data, resources and layer length, and Raw or Rle adds the
 * image data. Each call only appends, so the calls must come in that order.
 */
#pragma once
// PSD files built byte by byte, so that a test can say exactly what a file holds.

#include <cstdint>
#include <vector>

class PsdBuilder {
public:
    PsdBuilder(int width, int height, int channels, int depth, int mode)
    {
        bytes.reserve(64);
        Put("8BPS");
        U16(1);
        bytes.insert(bytes.end(), 6, 0);
        U16(std::uint32_t(channels));
        U32(std::uint32_t(height));
        U32(std::uint32_t(width));
        U16(std::uint32_t(depth));
        U16(std::uint32_t(mode));
    }
    PsdBuilder& Sections(const std::vector<std::uint8_t>& colourData = {})
    {
        // Writes a zero length when no colour data is given.
        U32(std::uint32_t(colourData.size()));
        bytes.insert(bytes.end(), colourData.begin(), colourData.end());
        U32(4);  // resources: four bytes of anything
        Put("junk");
        U32(0);  // no layers
        return *this;
    }
    PsdBuilder& Raw(const std::vector<std::uint8_t>& planes)
    {
        U16(0);
        bytes.insert(bytes.end(), planes.begin(), planes.end());
        return *this;
    }
    // One packed row per entry, channel-major.
    PsdBuilder& Rle(const std::vector<std::vector<std::uint8_t>>& rows)
    {
        // The byte count of every row comes before any row data, so the count table has
        // rows.size() entries.
        U16(1);
        for (const auto& row : rows)
            U16(std::uint32_t(row.size()));
        for (const auto& row : rows)
            bytes.insert(bytes.end(), row.begin(), row.end());
        return *this;
    }
    // Keeps the low 16 bits, high byte first: 0x0102 writes 01 02.
    void U16(std::uint32_t v) { bytes.insert(bytes.end(), {std::uint8_t(v >> 8), std::uint8_t(v)}); }
    void U32(std::uint32_t v)
    {
        bytes.insert(bytes.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
    }
    void Put(const char* text) { bytes.insert(bytes.end(), text, text + 4); }

    std::vector<std::uint8_t> bytes;
};
