#pragma once
// Contrast-limited adaptive histogram equalisation of one plane.

struct FloatPlane;

// Normalises src to 0..255 in place and writes its locally equalised version, on 0..255,
// into dst (allocated at src's size). radius is the number of tiles per side.
void ApplyClahe(FloatPlane& src, FloatPlane& dst, float radius, float strength, float smoothness);
