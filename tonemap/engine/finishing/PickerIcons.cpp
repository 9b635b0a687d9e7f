/*
 * Draws the colour-match picker's command icons from code. Each icon is a coverage test on the
 * unit square plus an ink colour. DrawPickerIcon samples the test four times per pixel of a 64 x
 * 64 grid and blends the ink over a fixed dark background by the share of samples covered. The
 * file names, shapes and colours are parallel arrays indexed by icon number.
 */
#include "tonemap/engine/finishing/PickerIcons.h"

#include <cmath>

// Order must match kShapes and kColours.
const char* const kPickerIconFiles[kPickerIconCount] = {"none.cme", "Folder.cme", "save.cme", "delete.cme"};

namespace {

struct Rgb {
    std::uint8_t r, g, b;
};

constexpr Rgb kBackground{40, 42, 48};

// Coverage of one shape at a pixel centre, in icon coordinates 0..1.
using Shape = bool (*)(double x, double y);

bool NoneShape(double x, double y)
{
    const double dx = x - 0.5, dy = y - 0.5;
    const double r = std::sqrt(dx * dx + dy * dy);
    // Ring between radii 0.28 and 0.36; the slash along the main diagonal stops at 0.32, inside
    // the ring.
    const bool ring = r > 0.28 && r < 0.36;
    const bool slash = std::fabs(dx - dy) < 0.06 && r < 0.32;
    return ring || slash;
}

bool FolderShape(double x, double y)
{
    const bool tab = x > 0.18 && x < 0.45 && y > 0.26 && y < 0.34;
    const bool body = x > 0.18 && x < 0.82 && y > 0.32 && y < 0.74;
    return tab || body;
}

bool SaveShape(double x, double y)
{
    const bool body = x > 0.2 && x < 0.8 && y > 0.2 && y < 0.8;
    const bool shutter = x > 0.32 && x < 0.62 && y > 0.2 && y < 0.38;
    const bool label = x > 0.3 && x < 0.7 && y > 0.52 && y < 0.8;
    // A square with the shutter and label areas cut out.
    return body && !shutter && !label;
}

bool DeleteShape(double x, double y)
{
    const double dx = x - 0.5, dy = y - 0.5;
    const bool inside = std::fabs(dx) < 0.28 && std::fabs(dy) < 0.28;
    // Two diagonal bars, clipped to a centred square of half-side 0.28.
    return inside && (std::fabs(dx - dy) < 0.07 || std::fabs(dx + dy) < 0.07);
}

const Shape kShapes[kPickerIconCount] = {NoneShape, FolderShape, SaveShape, DeleteShape};
const Rgb kColours[kPickerIconCount] = {{200, 200, 205}, {230, 185, 70}, {90, 150, 230}, {225, 70, 60}};

}  // namespace

std::vector<std::uint8_t> DrawPickerIcon(int icon)
{
    std::vector<std::uint8_t> rgb(std::size_t(kPickerIconSide) * kPickerIconSide * 3);
    // An unknown icon returns all zeros, which is black rather than the background colour.
    if (icon < 0 || icon >= kPickerIconCount)
        return rgb;
    // Four samples a pixel keep the edges smooth.
    constexpr double kOffsets[2] = {0.25, 0.75};
    std::uint8_t* p = rgb.data();
    for (int y = 0; y < kPickerIconSide; ++y)
        for (int x = 0; x < kPickerIconSide; ++x, p += 3) {
            int covered = 0;
            for (double oy : kOffsets)
                for (double ox : kOffsets)
                    covered += kShapes[icon]((x + ox) / kPickerIconSide, (y + oy) / kPickerIconSide) ? 1 : 0;
            const Rgb& ink = kColours[icon];
            // Example, folder at two of four samples: red (40 x 2 + 230 x 2) / 4 = 135; the
            // integer division truncates.
            p[0] = std::uint8_t((kBackground.r * (4 - covered) + ink.r * covered) / 4);
            p[1] = std::uint8_t((kBackground.g * (4 - covered) + ink.g * covered) / 4);
            p[2] = std::uint8_t((kBackground.b * (4 - covered) + ink.b * covered) / 4);
        }
    return rgb;
}
