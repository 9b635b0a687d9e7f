#pragma once
// The command-bar kit's theme colour table: 57 entries, the first 31 in the order of the
// system colour indices, the rest the kit's own palette. An index above 56 is a colour itself.

#include "platform/qt/WinTypes.h"

#include <array>

class XtColorManager {
public:
    static constexpr int kEntryCount = 57;

    XtColorManager();

    COLORREF GetColor(int index) const;
    // Overrides entries: indices[i] takes colors[i]; out-of-table indices are ignored.
    void SetColors(int count, const int* indices, const COLORREF* colors);
    void SetColor(int index, COLORREF color);
    // Back to the kit's defaults.
    void RefreshColors();

private:
    std::array<COLORREF, kEntryCount> m_colors{};
};
