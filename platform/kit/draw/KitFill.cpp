/*
 * Fills a rectangle of a 24-bit, 8-bit or 1-bit picture. The rectangle is first clipped to the
 * picture with KitClipRect, then filled row by row by a routine chosen by depth.
 */
#include "platform/kit/draw/KitFill.h"

#include <cstring>

#include "platform/kit/KitColor.h"
#include "platform/kit/KitError.h"

namespace {

void FillRow24(std::uint8_t* row, int count, std::uint32_t color)
{
    // Bytes are written red, green, blue, whatever order the value packs them in.
    const auto r = std::uint8_t(KitRedOf(color));
    const auto g = std::uint8_t(KitGreenOf(color));
    const auto b = std::uint8_t(KitBlueOf(color));
    for (int i = 0; i < count; ++i, row += 3) {
        row[0] = r;
        row[1] = g;
        row[2] = b;
    }
}

void FillRow1(std::uint8_t* row, int left, int right, bool set)
{
    for (int x = left; x < right; ++x) {
        // Bits are taken most significant first: x = 10 is mask 0x20 in byte 1.
        const auto mask = std::uint8_t(0x80u >> (x & 7));
        if (set)
            row[x >> 3] |= mask;
        else
            row[x >> 3] &= std::uint8_t(~mask);
    }
}

}  // namespace

int KitFillRect(std::uint8_t* pixels, int width, int height, std::size_t stride, int bitsPerPixel,
                const KitRect& rect, std::uint32_t value)
{
    if (!pixels || width <= 0 || height <= 0 || (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 24)) {
        KitSetLastError(KIT_ERR_BAD_PARAM);
        return 0;
    }
    const KitRect area = KitClipRect(rect, width, height);
    for (int y = area.top; y < area.bottom; ++y) {
        std::uint8_t* row = pixels + std::size_t(y) * stride;
        if (bitsPerPixel == 24)
            FillRow24(row + std::size_t(area.left) * 3, area.Width(), value);
        else if (bitsPerPixel == 8)
            std::memset(row + area.left, int(value & 0xFF), std::size_t(area.Width()));
        else
            FillRow1(row, area.left, area.right, value != 0);
    }
    // A clipped rectangle with no rows still counts as success.
    return 1;
}
