/*
 * Every PSD entry point here records KIT_ERR_UNSUPPORTED as the kit's last error and returns that
 * same code, whatever source, destination or pixel arguments it gets.
 */
#include "platform/kit/KitPsd.h"

#include "platform/kit/KitError.h"

int KitGetPsdHeader(KitSource&, KitPsdInfo&) { KitSetLastError(KIT_ERR_UNSUPPORTED); return KIT_ERR_UNSUPPORTED; }
int KitReadPSD(KitSource&, int, KitPixelBlock&, KitRgbQuad*, int*) { KitSetLastError(KIT_ERR_UNSUPPORTED); return KIT_ERR_UNSUPPORTED; }
int KitGetPsdPalette(KitSource&, KitRgbQuad*, int*) { KitSetLastError(KIT_ERR_UNSUPPORTED); return KIT_ERR_UNSUPPORTED; }
int KitWritePSD(KitDestination&, const std::uint8_t*, int, int, std::size_t, int) { KitSetLastError(KIT_ERR_UNSUPPORTED); return KIT_ERR_UNSUPPORTED; }
