/*
 * Names and button captions of the filter and Kelvin pickers, taken from the filter table and the
 * Kelvin table.
 */
#include "tonemap/engine/finishing/PickerItems.h"

#include "tonemap/engine/filters/FilterTable.h"
#include "tonemap/engine/finishing/KelvinTable.h"

std::string FilterDisplayName(int filter)
{
    std::string name = FilterName(NormalizedFilter(filter));
    // The search resumes after the "&" that is kept, so "&&&&" becomes "&&".
    for (std::size_t at = name.find("&&"); at != std::string::npos; at = name.find("&&", at + 1))
        name.erase(at, 1);
    return name;
}

std::string FilterCaptionText(int filter)
{
    return "Filter: " + FilterDisplayName(filter);
}

std::string KelvinItemName(int index)
{
    return index == 0 ? std::string("(Default)") : KelvinCaptionText(index);
}

std::string KelvinCaptionText(int index)
{
    if (index < 1 || index > kKelvinRowCount)
        return "Kelvin";
    // Index 1 reads row 0, "3200K"; index 35 gives "30000K".
    return std::to_string(KelvinTable[index - 1].kelvin) + "K";
}
