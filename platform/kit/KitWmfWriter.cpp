/*
 * Writing WMF records KIT_ERR_UNSUPPORTED as the last error and returns it.
 */
#include "platform/kit/KitWmfWriter.h"

#include "platform/kit/KitError.h"

int KitWriteWMF(KitDestination&, const std::uint8_t*, int, int, std::size_t, int, int) { KitSetLastError(KIT_ERR_UNSUPPORTED); return KIT_ERR_UNSUPPORTED; }
