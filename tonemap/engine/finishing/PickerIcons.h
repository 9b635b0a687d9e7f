#pragma once
// The four command icons of the colour-match picker ("none.cme", "Folder.cme", "save.cme",
// "delete.cme"), drawn by the program so the shipped files can always be made again.

#include <cstdint>
#include <vector>

inline constexpr int kPickerIconCount = 4;
inline constexpr int kPickerIconSide = 64;
extern const char* const kPickerIconFiles[kPickerIconCount];

// Packed 24-bit RGB, kPickerIconSide square, of icon 0..3 in the order of the file names.
std::vector<std::uint8_t> DrawPickerIcon(int icon);
