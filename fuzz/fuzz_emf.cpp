// EMF reader: header and rendering of every record kind it plays. Large frames render
// scaled down, so each input stays quick and the fuzzer keeps its pace.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/kit/codecs/emf/KitEmf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto source = KitSource::FromMemory(data, size);
    KitEmfInfo info;
    if (KitGetEmfHeader(*source, info) != 0)
        return 0;
    const int longest = std::max({info.width, info.height, 1});
    const int scale = std::clamp(int(100LL * 512 / longest), 1, 100);
    KitPixelBlock block;
    KitRenderEMF(*source, scale, scale, 0, block);
    return 0;
}
