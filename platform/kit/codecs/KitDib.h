#pragma once
// Device-independent bitmaps as metafile records carry them: a BITMAPINFO header with its
// colour table, and the pixel rows (bottom-up unless the height is negative, each row
// padded to 4 bytes).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/kit/KitColor.h"

// A bounds-checked view of a DIB held in memory: every row the header promises lies inside
// the bits given. Supports 1, 4, 8, 16, 24 and 32 bits, uncompressed or with bit fields.
class KitDibView {
public:
    // False when the header is not understood or the data is too short; error says which
    // kit error applies.
    bool Parse(const std::uint8_t* info, std::size_t infoBytes, const std::uint8_t* bits, std::size_t bitsBytes,
               int& error);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Colour of a pixel, rows counted from the top.
    KitColorRef Pixel(int x, int yFromTop) const;

private:
    std::uint32_t FieldValue(std::uint32_t raw, int channel) const;

    int m_width = 0;
    int m_height = 0;
    int m_bits = 0;
    bool m_topDown = false;
    std::size_t m_rowBytes = 0;
    const std::uint8_t* m_rows = nullptr;
    std::vector<KitColorRef> m_colours;
    std::uint32_t m_masks[3] = {};
    int m_shifts[3] = {};
    int m_widths[3] = {};
};

// Appends a BITMAPINFOHEADER for a 24-bit bottom-up DIB and returns the padded row size.
std::size_t KitAppendDib24Header(std::vector<std::uint8_t>& out, int width, int height);
// Appends 24-bit R, G, B rows as DIB rows (bottom-up, B, G, R, padded to 4 bytes).
void KitAppendDib24Rows(std::vector<std::uint8_t>& out, const std::uint8_t* pixels, int width, int height,
                        std::size_t stride);
