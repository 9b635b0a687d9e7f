#pragma once
// The program's dark blue-grey look for menus, toolbars, the status bar and the docking panes:
// the entries it sets in the kit's 57-colour tables and the colours it uses beyond them. The
// bar and pane themes take every colour they paint from here.

#include "platform/qt/WinTypes.h"

#include <span>

struct ThemeColorEntry {
    int index;
    COLORREF color;
};

namespace ThemeColorTable {

// Table entries the painting asks for by number, named after what they colour.
enum Index : int {
    kActiveCaption = 2,
    kPopupBand = 12,
    kHighlightText = 14,
    kButtonText = 18,
    kGripperLight = 20,
    kCheckedFace = 30,
    kExpandHot = 31,
    kHighlightBorder = 32,
    kExpandPressed = 36,
    kGripperDark = 38,
    kSeparatorDark = 39,
    kBarGrayText = 40,
    kPopupDecoration = 41,
    kFrame = 43,
    kBarText = 44,
    kExpandArrowHot = 45,
    kExpandArrow = 46,
    kPressedText = 47,
    kPushedBorder = 50,
    kTabLine = 52,
};

// Entries of the command bars' table; all others keep the kit's values.
inline constexpr ThemeColorEntry kCommandBarEntries[] = {
    {12, RGB(102, 107, 121)}, {20, RGB(132, 137, 150)}, {30, RGB(158, 190, 245)}, {31, RGB(85, 152, 233)},
    {32, RGB(0, 0, 128)},     {33, RGB(124, 191, 255)}, {36, RGB(124, 191, 255)}, {37, RGB(0, 0, 128)},
    {38, RGB(39, 65, 118)},   {39, RGB(19, 20, 23)},    {40, RGB(174, 176, 189)}, {41, RGB(80, 85, 100)},
    {43, RGB(19, 20, 23)},    {44, RGB(255, 255, 255)}, {46, RGB(255, 255, 255)}, {47, RGB(0, 0, 0)},
    {50, RGB(0, 0, 128)},     {51, RGB(132, 137, 150)}, {52, RGB(80, 85, 100)},   {53, RGB(19, 20, 23)},
    {55, RGB(0, 53, 145)},    {56, RGB(189, 211, 247)},
};

// The panes' own table: most of the bars' entries, a lighter inactive caption text and its own
// frame colour.
inline constexpr ThemeColorEntry kDockingPaneEntries[] = {
    {30, RGB(158, 190, 245)}, {31, RGB(85, 152, 233)}, {32, RGB(0, 0, 128)},     {33, RGB(124, 191, 255)},
    {36, RGB(124, 191, 255)}, {37, RGB(0, 0, 128)},    {38, RGB(39, 65, 118)},   {39, RGB(19, 20, 23)},
    {40, RGB(204, 206, 210)}, {41, RGB(80, 85, 100)},  {43, RGB(19, 20, 23)},    {44, RGB(255, 255, 255)},
    {47, RGB(0, 0, 0)},       {50, RGB(0, 0, 128)},    {51, RGB(74, 78, 91)},    {55, RGB(0, 53, 145)},
};

// Two colours of a gradient; the themes' pairs are all flat.
struct ColorPair {
    COLORREF first;
    COLORREF second;
};

// Colours of the command bars beyond the table. Qt draws no second band and no title band on
// floating toolbars, so those two sets are not painted yet.
inline constexpr ColorPair kDockBar = {RGB(80, 85, 100), RGB(80, 85, 100)};
inline constexpr ColorPair kBarFace = {RGB(132, 137, 150), RGB(132, 137, 150)};
inline constexpr ColorPair kSecondBand = {RGB(132, 137, 150), RGB(132, 137, 150)};
inline constexpr COLORREF kBarEdgeLine = RGB(59, 59, 59);
inline constexpr COLORREF kFloatingTitle = RGB(42, 102, 201);
inline constexpr COLORREF kFloatingTitleText = RGB(224, 224, 224);
inline constexpr ColorPair kExpandButton = {RGB(80, 85, 100), RGB(80, 85, 100)};
inline constexpr COLORREF kGlyphDark = RGB(129, 169, 226);
inline constexpr COLORREF kGlyphLight = RGB(227, 239, 254);
inline constexpr COLORREF kStatusBar = RGB(97, 104, 121);
inline constexpr COLORREF kSeparatorLight = RGB(97, 104, 121);
inline constexpr COLORREF kHighlightFace = RGB(124, 191, 255);
inline constexpr COLORREF kPushedFace = RGB(85, 152, 233);

// Colours of the panes beyond their table.
inline constexpr ColorPair kCaption = {RGB(132, 137, 150), RGB(80, 85, 100)};
inline constexpr COLORREF kCaptionInnerFrame = RGB(80, 85, 100);
inline constexpr COLORREF kFloatingCaptionBack = RGB(126, 135, 147);
inline constexpr ColorPair kFloatingCaption = {RGB(122, 127, 138), RGB(74, 84, 98)};

// The tab look of the panes: frame, background, highlight and face.
inline constexpr COLORREF kTabFrame = RGB(19, 20, 23);
inline constexpr COLORREF kTabBack = RGB(97, 104, 121);
inline constexpr COLORREF kTabHighlight = RGB(124, 191, 255);
inline constexpr COLORREF kTabFace = RGB(132, 137, 150);

}  // namespace ThemeColorTable
