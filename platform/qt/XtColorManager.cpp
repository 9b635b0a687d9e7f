/*
 * Holds the kit's colour table in an array that is copied from a fixed default table at
 * construction and on every RefreshColors. SetColor and SetColors overwrite single entries and
 * GetColor reads them back. Indices outside the table follow set rules instead of going out of
 * bounds.
 */
#include "platform/qt/XtColorManager.h"

namespace {
// Classic system colours (indices 0..30) followed by the kit's palette (31..56).
constexpr std::array<COLORREF, XtColorManager::kEntryCount> kDefaults = {
    RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128), RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240), RGB(192, 192, 192), RGB(49, 106, 197),
    RGB(236, 233, 216), RGB(182, 189, 210), RGB(10, 36, 106),   RGB(212, 213, 216), RGB(246, 246, 246),
    RGB(252, 252, 249), RGB(133, 146, 181), RGB(10, 36, 106),   RGB(166, 166, 166), RGB(128, 128, 128),
    RGB(0, 0, 0),       RGB(219, 216, 209), RGB(255, 255, 255), RGB(102, 102, 102), RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(128, 128, 128), RGB(212, 213, 216),
    RGB(10, 36, 106),   RGB(212, 208, 200), RGB(212, 208, 200), RGB(102, 102, 102), RGB(166, 166, 166),
    RGB(49, 106, 197),  RGB(182, 189, 210),
};
}  // namespace

XtColorManager::XtColorManager() { RefreshColors(); }

void XtColorManager::RefreshColors() { m_colors = kDefaults; }

COLORREF XtColorManager::GetColor(int index) const
{
    // A negative index gives 0, which is black.
    if (index < 0)
        return 0;
    // An index past the table is returned as the colour itself; for example 57 comes back as 0x39,
    // which is red 57 with no green or blue.
    if (index >= kEntryCount)
        return static_cast<COLORREF>(index);
    return m_colors[static_cast<std::size_t>(index)];
}

void XtColorManager::SetColor(int index, COLORREF color)
{
    // Writes outside 0..56 are dropped silently; this is the same range GetColor reads from the
    // table.
    if (index >= 0 && index < kEntryCount)
        m_colors[static_cast<std::size_t>(index)] = color;
}

void XtColorManager::SetColors(int count, const int* indices, const COLORREF* colors)
{
    // Both arrays must hold at least count elements. Each pair goes through SetColor, so a bad
    // index skips only its own entry, and a repeated index keeps the last colour given.
    for (int i = 0; i < count; ++i)
        SetColor(indices[i], colors[i]);
}
