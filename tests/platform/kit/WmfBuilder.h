#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/kit/io/KitByteOrder.h"

// Builds placeable metafiles of side x side units, at 96 units an inch (one unit a pixel) unless
// told otherwise, the window set once to the whole picture.
class WmfBuilder {
public:
    explicit WmfBuilder(int side, int unitsPerInch = 96) : m_side(side), m_unitsPerInch(unitsPerInch)
    {
        Add(kSetWindowOrg, {0, 0});
        Add(kSetWindowExt, {side, side});
    }
    WmfBuilder& Add(std::uint16_t function, std::initializer_list<int> words)
    {
        return Add(function, std::vector<int>(words));
    }
    WmfBuilder& Add(std::uint16_t function, const std::vector<int>& words)
    {
        KitPutLe32(m_records, std::uint32_t(3 + words.size()));
        KitPutLe16(m_records, function);
        for (int w : words)
            KitPutLe16(m_records, std::uint32_t(w) & 0xFFFF);
        m_longest = std::max(m_longest, 3 + words.size());
        return *this;
    }
    std::vector<std::uint8_t> Bytes() const
    {
        std::vector<std::uint8_t> out;
        KitPutLe32(out, 0x9AC6CDD7);
        for (int w : {0, 0, 0, m_side, m_side, m_unitsPerInch, 0, 0})
            KitPutLe16(out, std::uint32_t(w));
        std::uint32_t checksum = 0;
        for (std::size_t i = 0; i < 20; i += 2)
            checksum ^= KitLe16(&out[i]);
        KitPutLe16(out, checksum);
        for (int w : {1, 9, 0x0300})
            KitPutLe16(out, std::uint32_t(w));
        KitPutLe32(out, std::uint32_t(9 + m_records.size() / 2 + 3));
        KitPutLe16(out, 4);  // objects
        KitPutLe32(out, std::uint32_t(m_longest));
        KitPutLe16(out, 0);
        out.insert(out.end(), m_records.begin(), m_records.end());
        KitPutLe32(out, 3);
        KitPutLe16(out, 0);  // end of file
        return out;
    }

    enum : std::uint16_t {
        kSetWindowOrg = 0x020B, kSetWindowExt = 0x020C, kSaveDc = 0x001E, kRestoreDc = 0x0127, kCreatePen = 0x02FA,
        kCreateBrush = 0x02FC, kSelectObject = 0x012D, kPolygon = 0x0324, kPolyline = 0x0325, kRectangle = 0x041B,
        kCreateRegion = 0x06FF, kIntersectClipRect = 0x0416, kExcludeClipRect = 0x0415, kOffsetClipRgn = 0x0220,
        kSelectClipRegion = 0x012C, kStretchDib = 0x0F43, kCreateFont = 0x02FB, kSetBkMode = 0x0102, kTextOut = 0x0521,
    };

    // A 1 x 1 24-bit bitmap stretched over the box (y, x, height, width in units).
    WmfBuilder& StretchTinyBitmap(int y, int x, int height, int width)
    {
        return Add(kStretchDib, {0x0020, 0x00CC, 0, 1, 1, 0, 0, height, width, y, x,  // copy, colours, boxes
                                 40, 0, 1, 0, 1, 0, 1, 24, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // header
                                 0x4080, 0x0020});                                            // one pixel
    }

    // A string's bytes two to a word, as the text and font records hold them (a zero pads an odd
    // length; with terminate, the string ends in a zero byte of its own).
    static std::vector<int> Packed(const char* text, bool terminate)
    {
        std::vector<int> words;
        std::size_t length = 0;
        while (text[length])
            ++length;
        const std::size_t bytes = length + (terminate ? 1 : 0);
        for (std::size_t i = 0; i < bytes; i += 2) {
            const int low = i < length ? std::uint8_t(text[i]) : 0;
            const int high = i + 1 < length ? std::uint8_t(text[i + 1]) : 0;
            words.push_back(low | high << 8);
        }
        return words;
    }

private:
    int m_side;
    int m_unitsPerInch;
    std::size_t m_longest = 3;
    std::vector<std::uint8_t> m_records;
};
