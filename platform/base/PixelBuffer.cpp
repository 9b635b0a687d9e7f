#include "platform/base/PixelBuffer.h"

#include <sys/mman.h>

void PixelRelease::operator()(std::uint8_t* pixels) const
{
    if (mappedBytes == 0)
        delete[] pixels;
    else
        ::munmap(pixels, mappedBytes);
}
