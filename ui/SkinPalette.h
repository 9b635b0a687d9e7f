/*
 * Shared skin colours as compile-time RGB values, so every widget draws with the same shades.
 * kEditBack equals the default background held by the skinned edit and the skinned list box.
 */
#pragma once
// The skin's shared colours.

#include "platform/qt/WinTypes.h"

namespace SkinPalette {
inline constexpr COLORREF kWindow = RGB(80, 85, 100);
inline constexpr COLORREF kPanel = RGB(132, 137, 150);
inline constexpr COLORREF kCaptionTop = RGB(53, 59, 73);
inline constexpr COLORREF kFrameOuter = RGB(120, 126, 136);
inline constexpr COLORREF kFrameInner = RGB(92, 97, 105);
inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kSelection = RGB(86, 152, 223);
inline constexpr COLORREF kSelectionDark = RGB(56, 122, 193);
inline constexpr COLORREF kEditBack = RGB(203, 207, 218);
}  // namespace SkinPalette
