#pragma once
// The items of the filter and Kelvin pickers and the captions of their buttons, as shown.

#include <string>

inline constexpr int kFilterPickerItems = 26;
inline constexpr int kKelvinPickerItems = 36;

// A filter's name as the user reads it ("Pen & Ink": the table keeps the menu escape "&&").
std::string FilterDisplayName(int filter);
// "Filter: " and the name; indices outside 0..25 read as 0.
std::string FilterCaptionText(int filter);
// Kelvin item names: "(Default)", then "3200K" .. "30000K".
std::string KelvinItemName(int index);
// "Kelvin" for 0 (and any index outside 1..35), else the item's temperature.
std::string KelvinCaptionText(int index);
