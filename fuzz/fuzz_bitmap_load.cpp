// Raster image loader: arbitrary bytes through detection and every reader, into an image
// that already holds a picture (which must survive a failed load).
#include "fuzz/FuzzInput.h"
#include "image/BitmapImage.h"
#include "image/ReaderDoor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SilenceMessageBoxes();
    // The decoders themselves, as the reader process runs them.
    const CDecodeHereScope decodeHere;
    FuzzInputFile input(data, size);
    CBitmapImage image;
    const std::uint8_t held[3] = {1, 2, 3};
    image.CreateFromRgb24(held, 1, 1);
    image.SetDecodeSize(size % 3 == 0 ? 16 : 0, 16);
    if (image.Load(input.Path()) != 0 && (image.GetWidth() != 1 || image.GetPixels()[2] != 3))
        __builtin_trap();
    return 0;
}
