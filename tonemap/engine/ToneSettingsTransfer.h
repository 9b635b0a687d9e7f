#pragma once
// Moves a "Method and Color Settings" record between the engine and the stream: capturing
// what "S" writes, and applying a checked record in one step (the dialog refreshes its
// controls afterwards). Rows are not touched: the dialog's method switch loads them.

#include "platform/archive/ToneSettings.h"
#include "tonemap/engine/ToneMapEngine.h"

inline constexpr double kMinGamma = 0.4;
inline constexpr double kMaxGamma = 2.6;

// The engine's settings as the stream holds them; callers store the rows first
// (StoreSliderValues) so the block holds what the rows show.
ToneSettings CaptureToneSettings(const CToneMapEngine& engine);
// Applies a record ReadToneSettings accepted: the method (in pseudo-HDR mode anything but 0
// and 1 becomes 0), its block with rows kept to the method's ranges, gamma kept to 0.4..2.6,
// curves, switches and the optional groups that are present. A stream's profile is read from
// the profile folder by file name (CToneMapEngine::ApplyStreamMatch); matching without a
// readable reference stays off (zero tables would turn the picture grey).
void ApplyToneSettings(CToneMapEngine& engine, const ToneSettings& settings);
// Slider 1122's position for a stored strength: trunc(strength x 255), kept to 0..255.
int MatchStrengthPosition(float strength);
// The block values as stored, each row field kept to the method's slider range.
void ApplyMethodBlock(CToneMapEngine& engine, int method, std::span<const double> values);
// Switches the light mask as stored; when on, its channel, blur, table (created when missing)
// and points too.
void ApplyLightMask(CToneMapEngine& engine, const ToneLightMask& mask);
