#pragma once
// The small picture on the expand button of popup menus: 16 x 16 shades between a dark and a
// light blue, with the corners masked out.

#include "platform/qt/WinTypes.h"

#include <QImage>

#include <array>
#include <cstdint>

inline constexpr int kExpandGlyphSize = 16;
// The colour of masked pixels in the built picture.
inline constexpr COLORREF kExpandGlyphMask = RGB(0, 255, 0);

// Row-major shades; 255 marks a masked pixel, 0 is the dark colour and 254 nearly the light one.
const std::array<std::uint8_t, kExpandGlyphSize * kExpandGlyphSize>& ExpandGlyphShades();

// One channel of shade f between dark and light, in integers as the glyph has always been made.
constexpr int ExpandGlyphChannel(int dark, int light, int f) { return dark - f * (dark - light) / 255; }

// The glyph as a 24-bit picture with masked pixels in kExpandGlyphMask.
QImage BuildExpandGlyph(COLORREF dark, COLORREF light);

// The same with masked pixels transparent, ready to draw.
QImage MaskedExpandGlyph(COLORREF dark, COLORREF light);
