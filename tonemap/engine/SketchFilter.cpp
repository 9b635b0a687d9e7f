#include "tonemap/engine/ToneMapEngine.h"

// Filters 22..25 arrive with their own work; until then they leave the picture as it is.
void CToneMapEngine::ApplySketchFilter(std::uint8_t*, int, int, int, std::uint16_t*) {}
void CToneMapEngine::ApplyHatchWatercolor(std::uint8_t*, int, int, int, std::uint16_t*) {}
void CToneMapEngine::NormalizeLocalLightness(std::uint8_t*, int, int, int, double, double, double, double, double) {}
std::uint8_t CToneMapEngine::PatternPixel(int, int) const { return 255; }
