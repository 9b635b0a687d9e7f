#pragma once
// The small renderings of the create dialog and the single-image choice, made with a
// tone-mapping engine that has no window.

class CBitmapImage;
class CHdrImage;

// Simulator methods of the create dialog.
enum SimulatorMethod : int { SIM_EYE_CATCHING = 0, SIM_AUTO_ADAPTIVE = 1 };

// out becomes a 24-bit picture of merged's size, rendered with the simulator's method.
bool RenderSimulatorPreview(CHdrImage& merged, int method, CBitmapImage& out);
// The full-HDR side of the single-image choice.
bool RenderFullHdrPreview(CHdrImage& merged, CBitmapImage& out);
// The pseudo-HDR side: a 24-bit copy of the picture mapped in place.
bool RenderPseudoHdrPreview(const CBitmapImage& picture, CBitmapImage& out);
