// PSD reader: header, composite at 24 and 8 bits, palette.
#include <cstddef>
#include <cstdint>

#include "platform/kit/codecs/psd/KitPsd.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto source = KitSource::FromMemory(data, size);
    KitPsdInfo info;
    // The header result is ignored, so the readers also run on inputs the header rejects.
    KitGetPsdHeader(*source, info);
    KitPixelBlock block;
    KitReadPSD(*source, 24, block);
    KitRgbQuad palette[kKitPaletteSize];
    int count = 0;
    // The 8-bit read fills the palette and count, then the palette is read again on its own.
    KitReadPSD(*source, 8, block, palette, &count);
    KitGetPsdPalette(*source, palette, &count);
    return 0;
}
