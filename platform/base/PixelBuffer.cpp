#include "platform/base/PixelBuffer.h"

#include "platform/base/HugePages.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;
}  // namespace

PixelBuffer AllocatePixelBuffer(std::size_t bytes)
{
    // The first and last huge page of a buffer that does not fill them whole would be filled
    // page by page: hundreds of faults, each dearer than a huge page's share.
    if (bytes >= 2 * kHugePage && bytes <= SIZE_MAX - kHugePage) {
        const std::size_t whole = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        void* pixels = nullptr;
        if (::posix_memalign(&pixels, kHugePage, whole) != 0)
            return nullptr;
        AdviseHugePages(pixels, whole);
        return PixelBuffer(static_cast<std::uint8_t*>(pixels));
    }
    return PixelBuffer(static_cast<std::uint8_t*>(std::malloc(bytes > 0 ? bytes : 1)));
}

PixelBuffer NewPixelBuffer(std::size_t bytes)
{
    PixelBuffer buffer = AllocatePixelBuffer(bytes);
    if (!buffer)
        throw std::bad_alloc();
    return buffer;
}

void PixelBufferFree::operator()(std::uint8_t* pixels) const
{
    std::free(pixels);
}
