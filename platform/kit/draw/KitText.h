#pragma once
// Text drawn into 24-bit R, G, B pixels through FreeType, the font face found by fontconfig
// (a family that is missing is replaced by its metric-compatible substitute). Text is UTF-8;
// size is the font's pixel height (em size). Functions returning int give non-zero on success.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/kit/KitColor.h"
#include "platform/kit/draw/KitRect.h"

// Layout flags, with the values of the platform's text-drawing flags.
enum KitTextFormat : unsigned {
    KIT_DT_LEFT = 0x00,
    KIT_DT_TOP = 0x00,
    KIT_DT_CENTER = 0x01,
    KIT_DT_RIGHT = 0x02,
    KIT_DT_VCENTER = 0x04,
    KIT_DT_BOTTOM = 0x08,
    KIT_DT_SINGLELINE = 0x20,
    KIT_DT_NOCLIP = 0x100,
};

// Opacity 0..1 of the text that KitDrawText draws next on this thread (default 1).
void KitSetTextOpacity(double opacity);

// The rectangle the text would cover when drawn in rect with format: its width is the
// widest line's advance, its height the line height times the lines. Lines break at "\n"
// unless KIT_DT_SINGLELINE is given; vertical centring and bottom alignment apply to single
// lines only.
int KitMeasureText(const std::string& text, const std::string& face, int size, const KitRect& rect,
                   unsigned format, int flags, KitRect& bounds);

// Draws the text in rect with format, clipped to rect (unless KIT_DT_NOCLIP) and to the
// picture; smooth non-zero draws anti-aliased glyphs. flags are reserved (0).
int KitDrawText(std::uint8_t* pixels, int width, int height, std::size_t stride, const std::string& text,
                const std::string& face, int size, int smooth, const KitRect& rect, unsigned format, int flags,
                KitColorRef color);

// Mixes color into rect (clipped to the picture) with opacity 0..1:
// value = trunc(old * (1 - opacity) + color * opacity + 0.5). bytesPerPixel 3 or 4 (R, G, B first).
int KitBlendRect(std::uint8_t* pixels, int width, int height, int bytesPerPixel, std::size_t stride,
                 const KitRect& rect, int flags, double opacity, KitColorRef color);
