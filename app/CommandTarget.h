#pragma once
// One link of the command route (view, document, frame, application): a command goes to the
// first target that handles it, and a command no target handles stays disabled.

#include <optional>

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;
    // True when this target took the command.
    virtual bool OnCommand(int id) = 0;
    // Whether the command is enabled; nullopt when this target does not handle it.
    virtual std::optional<bool> IsCommandEnabled(int id) const = 0;
};
