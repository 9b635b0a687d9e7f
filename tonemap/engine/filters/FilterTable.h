#pragma once
// The 26 filters of the finishing chain, by index: their names as the program shows them
// ("Filter: " followed by the name) and the index the chain actually uses.

inline constexpr int kFilterCount = 26;

// Name of a filter; an index outside 0..25 is shown and treated as "Color".
const char* FilterName(int filter);
// The filter the chain applies: indices outside 0..25 become 0.
inline int NormalizedFilter(int filter)
{
    return filter < 0 || filter >= kFilterCount ? 0 : filter;
}
