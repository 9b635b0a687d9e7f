/*
 * Text measuring, text drawing and rectangle blending each record KIT_ERR_UNSUPPORTED and return 0
 * without touching their output; setting the text opacity does nothing.
 */
#include "platform/kit/KitText.h"

#include "platform/kit/KitError.h"

void KitSetTextOpacity(double) {}
int KitMeasureText(const std::string&, const std::string&, int, const KitRect&, unsigned, int, KitRect&) { KitSetLastError(KIT_ERR_UNSUPPORTED); return 0; }
int KitDrawText(std::uint8_t*, int, int, std::size_t, const std::string&, const std::string&, int, int, const KitRect&, unsigned, int, KitColorRef) { KitSetLastError(KIT_ERR_UNSUPPORTED); return 0; }
int KitBlendRect(std::uint8_t*, int, int, int, std::size_t, const KitRect&, int, double, KitColorRef) { KitSetLastError(KIT_ERR_UNSUPPORTED); return 0; }
