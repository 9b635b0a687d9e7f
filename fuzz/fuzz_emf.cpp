// EMF reader: header and rendering of every record kind it plays.
#include <cstddef>
#include <cstdint>

#include "platform/kit/KitEmf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto source = KitSource::FromMemory(data, size);
    KitEmfInfo info;
    KitGetEmfHeader(*source, info);
    KitPixelBlock block;
    KitRenderEMF(*source, 100, 100, 0, block);
    return 0;
}
