/*
 * Every resize and shrink entry point here, for 8-bit, indexed, 1-bit and 16-bit pixels alike,
 * goes through one helper, so all behave the same way: they leave the destination untouched,
 * record KIT_ERR_UNSUPPORTED as the kit's last error and return 0.
 */
#include "platform/kit/KitResize.h"

#include "platform/kit/KitError.h"

namespace {
// Returns 0 rather than the error code, unlike the PSD entry points, so the reason is available
// only through the last error.
int NotYet()
{
    KitSetLastError(KIT_ERR_UNSUPPORTED);
    return 0;
}
}  // namespace

int KitResizeNearest(const std::uint8_t*, int, int, std::size_t, std::uint8_t*, int, int, std::size_t, int) { return NotYet(); }
int KitResizeBilinear(const std::uint8_t*, int, int, std::size_t, std::uint8_t*, int, int, std::size_t, int) { return NotYet(); }
int KitResizeBicubic(const std::uint8_t*, int, int, std::size_t, std::uint8_t*, int, int, std::size_t, int) { return NotYet(); }
int KitResizeBoxAverage(const std::uint8_t*, int, int, std::size_t, std::uint8_t*, int, int, std::size_t, int) { return NotYet(); }
int KitResizeAreaAverage(const std::uint8_t*, int, int, std::size_t, std::uint8_t*, int, int, std::size_t, int) { return NotYet(); }
int KitResizeFiltered(const std::uint8_t*, int, int, std::size_t, std::uint8_t*, int, int, std::size_t, int, int) { return NotYet(); }
int KitResizeIndexed(const std::uint8_t*, int, int, std::size_t, const KitRgbQuad*, int, std::uint8_t*, int, int, std::size_t) { return NotYet(); }
int KitShrinkIndexed(const std::uint8_t*, int, int, std::size_t, const KitRgbQuad*, int, std::uint8_t*, int, int, std::size_t) { return NotYet(); }
int KitResize1Bit(const std::uint8_t*, int, int, std::size_t, std::uint8_t*, int, int, std::size_t) { return NotYet(); }
int KitShrink1Bit(const std::uint8_t*, int, int, std::size_t, std::uint8_t*, int, int, std::size_t, int) { return NotYet(); }
int KitResizeBilinear16(const std::uint16_t*, int, int, std::size_t, std::uint16_t*, int, int, std::size_t, int) { return NotYet(); }
int KitResizeAverage16(const std::uint16_t*, int, int, std::size_t, std::uint16_t*, int, int, std::size_t, int) { return NotYet(); }
