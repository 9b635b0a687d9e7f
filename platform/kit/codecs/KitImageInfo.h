#pragma once
// What the kit's header calls report about a picture file without decoding its pixels,
// and the palette that 8-bit and 1-bit readers fill.

#include <array>
#include <cstdint>

#include "platform/kit/KitColor.h"

// Resolution as a format stores it. Unit codes follow the format: JPEG's JFIF unit
// (0 none, 1 per inch, 2 per centimetre), PNG and BMP 1 per metre (0 none), TIFF's own
// ResolutionUnit (1 none, 2 inch, 3 centimetre).
struct KitResolution {
    int x = 0;
    int y = 0;
    int unit = 0;
};

struct KitImageInfo {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int pngColorType = -1;  // PNG only: 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    int psdColorMode = -1;  // PSD only
    KitResolution resolution;
};

struct KitPalette {
    std::array<KitRgbQuad, kKitPaletteSize> entries{};
    int count = 0;

    // levels entries evenly spread from black to white (2..256); every byte of entry i
    // holds its grey value, the reserved one included.
    void SetGreyRamp(int levels)
    {
        count = levels;
        for (int i = 0; i < levels; ++i) {
            const auto v = std::uint8_t(i * 255 / (levels - 1));
            entries[i] = {v, v, v, v};
        }
    }
};
