/*
 * Maps a filter index to its display name through a fixed table. The index goes through
 * NormalizedFilter first, so the name always matches the filter actually applied.
 */
#include "tonemap/engine/filters/FilterTable.h"

namespace {
// Ordered by filter index; its size is kFilterCount, so the names must stay in step with the
// chain's indices.
const char* const kFilterNames[kFilterCount] = {
    "Color",
    "B/W",
    "B/W Heavy Sky",
    "B/W Hard Light",
    "Orton Effect",
    "Orton B/W",
    "Orton B/W Heavy Sky",
    "Orton B/W Hard Light",
    "Sepia",
    "Orton Sepia",
    "Orton Sepia S",
    "Orton Sepia L",
    "Vignette",
    "Vignette Orton",
    "Vignette Strong",
    "Vignette Soft",
    "Mysterious Light",
    "Mysterious Light 2",
    "Mysterious Light 3",
    "Mysterious Light 4",
    "Manga",
    "Manga BW",
    "Comic",
    "Comic Hatch",
    "Watercolor",
    "Pen && Ink",  // two ampersands, as the captions show it
};
}  // namespace

const char* FilterName(int filter)
{
    // For example, -1 or 26 becomes 0 and gives "Color".
    return kFilterNames[NormalizedFilter(filter)];
}
