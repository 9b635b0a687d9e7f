#pragma once
// "360 Pano" on the engine's source: widening it by a quarter of its width with its own first
// columns (so the save can blend the seam) and undoing that. m_nPanoExtension counts the
// columns added; 0 means not widened.

class CToneMapEngine;

// Widens the active source (the HDR image, or the pseudo-HDR picture) by width / 4 and adds
// that to m_nPanoExtension; false when there is no source or memory ran out (nothing changed).
bool WidenSourceForPano(CToneMapEngine& engine);
// Narrows the source back by m_nPanoExtension and clears it; false when memory ran out.
bool UndoSourcePanoWiden(CToneMapEngine& engine);
// The pseudo-HDR picture of that depth widened by columns (negative: narrowed back); false when
// there is no such picture or memory ran out (the picture stays).
bool WidenPseudoPicture8(CToneMapEngine& engine, int columns);
bool WidenPseudoPicture16(CToneMapEngine& engine, int columns);
