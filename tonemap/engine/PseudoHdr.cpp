/*
 * Defines the CToneMapEngine pseudo-HDR Eye Catching and Ultra Contrast members with empty bodies.
 * Both Run members report false, and the four Map members (8-bit and 16-bit) write nothing.
 */
#include "tonemap/engine/ToneMapEngine.h"

// The pseudo-HDR drivers and operators arrive with their own work; until then they render nothing.
bool CToneMapEngine::RunPseudoEyeCatching(int) { return false; }
bool CToneMapEngine::RunPseudoUltraContrast(int) { return false; }
// No parameter is named or read, so any arguments are accepted, and the output buffer keeps
// whatever it held before the call.
void CToneMapEngine::MapPseudoEyeCatching8(std::uint8_t*, int, int, float, float, float, float, float, float, float,
                                           bool, bool, bool, int, bool, float, int)
{
}
void CToneMapEngine::MapPseudoEyeCatching16(std::uint8_t*, const std::uint16_t*, int, int, float, float, float, float,
                                            float, float, float, bool, bool, bool, int, bool, float, int)
{
}
void CToneMapEngine::MapPseudoUltraContrast8(std::uint8_t*, int, int, float, float, float, float, float, float, bool,
                                             bool, bool, int, bool, float, int)
{
}
void CToneMapEngine::MapPseudoUltraContrast16(std::uint8_t*, const std::uint16_t*, int, int, float, float, float,
                                              float, float, float, bool, bool, bool, int, bool, float, int)
{
}
