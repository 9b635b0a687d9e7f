// Compressed HDR reader: arbitrary PNG bytes.
#include "fuzz/FuzzInput.h"
#include "image/HdrImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SilenceMessageBoxes();
    FuzzInputFile input(data, size);
    CHdrImage image;
    image.ReadKrv(input.Path());
    return 0;
}
