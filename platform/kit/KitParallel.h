#pragma once
// Below this much work per call, starting threads costs more than it saves.

#include <cstddef>

inline bool KitWorthParallel(std::size_t values)
{
    return values >= (std::size_t(1) << 16);
}
