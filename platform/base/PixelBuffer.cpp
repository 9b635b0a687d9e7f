#include "platform/base/PixelBuffer.h"

#include "platform/base/HugePages.h"

#include <new>

PixelBuffer AllocatePixelBuffer(std::size_t bytes)
{
    PixelBuffer buffer(new (std::nothrow) std::uint8_t[bytes]);
    if (buffer)
        AdviseHugePages(buffer.get(), bytes);
    return buffer;
}
