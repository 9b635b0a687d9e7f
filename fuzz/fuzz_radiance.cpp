// Radiance reader: header parsing, run-length and flat scanlines.
#include <cstdio>

#include "fuzz/FuzzInput.h"
#include "image/HdrImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SilenceMessageBoxes();
    std::freopen("/dev/null", "w", stdout);  // the header error prints the piece it read
    FuzzInputFile input(data, size);
    CHdrImage image;
    image.ReadRadiance(input.Path());
    return 0;
}
