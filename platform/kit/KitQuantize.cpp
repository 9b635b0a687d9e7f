/*
 * Quantising to 8 bits records KIT_ERR_UNSUPPORTED as the last error and returns 0.
 */
#include "platform/kit/KitQuantize.h"

#include "platform/kit/KitError.h"

int KitQuantizeTo8(const std::uint8_t*, int, int, std::size_t, int, KitRgbQuad*, int*, std::uint8_t*, std::size_t)
{
    KitSetLastError(KIT_ERR_UNSUPPORTED);
    return 0;
}
