#pragma once
// Font faces for the kit's text: a family name is resolved through fontconfig (which
// substitutes a metric-compatible family for a missing one) and opened with FreeType once
// per thread.

#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

// The face for the family at the pixel size, or null when no font can be opened.
FT_Face KitFontFace(const std::string& family, int pixelSize);
