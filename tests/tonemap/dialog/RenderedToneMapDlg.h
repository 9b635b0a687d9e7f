#pragma once
// The Tone Mapping dialog as most dialog tests want it: shown on a 120 x 80 scene made from
// level(i) for each 16-bit channel value i, without its first-render timer, with one Quick
// preview rendered; and closed again.

#include "tonemap/dialog/ToneMapDlg.h"

#include "res/Resource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

template <typename Level>
void OpenRenderedToneMapDlg(CToneMapDlg& dialog, CHdrImage& source, Level level)
{
    std::vector<std::uint16_t> rgb(120 * 80 * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = level(i);
    source.FromRgb48(rgb.data(), 120, 80);
    dialog.m_pSourceHdr = &source;
    ASSERT_TRUE(dialog.Create(IDD_TONEMAP, nullptr));
    dialog.KillTimer(0);
    dialog.OnQuick();
}

// Bright sky over a darker, textured ground: a level for OpenRenderedToneMapDlg.
inline std::uint16_t SkyOverTexturedGround(std::size_t i)
{
    return std::uint16_t(i / 3 / 120 < 40 ? 50000 : 900 + i % 4000);
}

inline void CloseToneMapDlg(CToneMapDlg& dialog)
{
    if (dialog.IsWindowCreated())
        dialog.DestroyWindow();
}
