/*
 * Every EMF call here neither reads nor writes: each of the four sets this thread's last error to
 * KIT_ERR_UNSUPPORTED and returns that code, which callers pass on as their own result.
 */
#include "platform/kit/KitEmf.h"

#include "platform/kit/KitError.h"

int KitGetEmfHeader(KitSource&, KitEmfInfo&) { KitSetLastError(KIT_ERR_UNSUPPORTED); return KIT_ERR_UNSUPPORTED; }
int KitRenderEMF(KitSource&, int, int, int, KitPixelBlock&) { KitSetLastError(KIT_ERR_UNSUPPORTED); return KIT_ERR_UNSUPPORTED; }
int KitRenderEMFFile(const std::string&, int, int, int, KitPixelBlock&) { KitSetLastError(KIT_ERR_UNSUPPORTED); return KIT_ERR_UNSUPPORTED; }
int KitWriteEMF(KitDestination&, const std::uint8_t*, int, int, std::size_t, int, int) { KitSetLastError(KIT_ERR_UNSUPPORTED); return KIT_ERR_UNSUPPORTED; }
