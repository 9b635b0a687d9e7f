#pragma once
// The state of Caps Lock, Num Lock and Scroll Lock as the window system keeps it. Qt's keyboard
// modifiers do not include the locks, so they are asked of the X server; on other platforms
// (and when no display answers) the state is unknown.

#include <optional>

struct LockKeys {
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

std::optional<LockKeys> QueryLockKeys();
