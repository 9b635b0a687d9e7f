/*
 * Turns the fixed table of shades into the expand glyph's picture. Each shade picks a point
 * between the dark and the light colour, channel by channel, and shade 255 becomes the mask colour
 * instead. BuildExpandGlyph makes the 24-bit picture with the mask colour in place.
 * MaskedExpandGlyph builds that picture again and turns every pixel that equals the mask colour
 * transparent.
 */
#include "platform/qt/ExpandGlyph.h"

namespace {
// clang-format off
constexpr std::array<std::uint8_t, kExpandGlyphSize * kExpandGlyphSize> kShades = {
    255, 255, 255, 255, 234, 234, 234, 198, 198, 198, 198, 252, 255, 255, 255, 255,
    255, 255, 255, 234, 252, 252, 234, 234, 198, 180, 144, 144, 198, 255, 255, 255,
    255, 255, 234, 252, 252, 252, 234, 234, 198, 180, 144, 126, 108, 180, 255, 255,
    255, 234, 252, 252, 252, 252, 234, 234, 198, 180, 144, 126, 108, 108, 198, 255,
    252, 234, 252, 252, 252, 252, 234, 198, 198, 180, 144, 126, 108,  90,  90, 252,
    234, 234, 234, 234, 234, 234, 234, 198, 180, 180, 144, 126, 108,  90,  72, 180,
    198, 234, 234, 234, 234, 234, 198, 198, 180, 144, 126, 108,  90,  90,  72, 108,
    180, 198, 198, 198, 198, 198, 180, 180, 144, 126, 126, 108,  90,  72,  72,  72,
    180, 180, 180, 180, 180, 180, 144, 144, 126, 126, 108,  90,  90,  72,  54,  54,
    180, 144, 144, 144, 144, 144, 144, 126, 126, 108, 108,  90,  72,  54,  36,  90,
    198, 126, 126, 126, 126, 126, 126, 126, 108,  90,  72,  54,  54,  36,  36, 126,
    252, 126, 108, 108, 108, 108, 108,  72,  72,  54,  54,  36,  36,  18,  18, 234,
    255, 198,  90,  90,  90,  72,  72,  54,  54,  36,  36,  18,  18,   0, 108, 255,
    255, 255, 144,  54,  54,  54,  36,  36,  18,  18,  18,   0,   0,  54, 255, 255,
    255, 255, 255, 126,  36,  36,  18,  18,  18,   0,   0,   0,  72, 255, 255, 255,
    255, 255, 255, 255, 234,  90,  36,  18,   0,   0,  54, 180, 255, 255, 255, 255,
};
// clang-format on
constexpr int kMaskShade = 255;
}  // namespace

// Hands out the same table the builder reads.
const std::array<std::uint8_t, kExpandGlyphSize * kExpandGlyphSize>& ExpandGlyphShades() { return kShades; }

QImage BuildExpandGlyph(COLORREF dark, COLORREF light)
{
    QImage image(kExpandGlyphSize, kExpandGlyphSize, QImage::Format_RGB32);
    for (int y = 0; y < kExpandGlyphSize; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kExpandGlyphSize; ++x) {
            // The table is read row by row at y * 16 + x, so for example x 3, y 1 reads entry 19.
            const int f = kShades[static_cast<std::size_t>(y * kExpandGlyphSize + x)];
            // Shade 255 is never mixed. Any other shade f uses integer division: with dark 200,
            // light 100 and f 100, the channel is 200 - 100 * 100 / 255 = 200 - 39 = 161.
            const COLORREF c = f == kMaskShade
                                   ? kExpandGlyphMask
                                   : RGB(ExpandGlyphChannel(GetRValue(dark), GetRValue(light), f),
                                         ExpandGlyphChannel(GetGValue(dark), GetGValue(light), f),
                                         ExpandGlyphChannel(GetBValue(dark), GetBValue(light), f));
            // qRgb gives an opaque pixel.
            row[x] = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
        }
    }
    return image;
}

QImage MaskedExpandGlyph(COLORREF dark, COLORREF light)
{
    // The converted picture is still fully opaque, so only the pass below makes pixels
    // transparent.
    QImage image = BuildExpandGlyph(dark, light).convertToFormat(QImage::Format_ARGB32);
    const QRgb mask = qRgb(GetRValue(kExpandGlyphMask), GetGValue(kExpandGlyphMask), GetBValue(kExpandGlyphMask));
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x] == mask)
                row[x] = 0;
    }
    return image;
}
