#include "tonemap/engine/ToneMapEngine.h"

// Filters 12..19 arrive with their own work; until then they leave the picture as it is.
void CToneMapEngine::ApplyRadialFilter(std::uint8_t*, int, int, int, std::uint16_t*) {}
void CToneMapEngine::BuildRadialMask(int, int, int) {}
