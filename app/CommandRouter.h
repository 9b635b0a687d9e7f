#pragma once
// Routes command ids through an ordered list of targets, as the menus and toolbars need.

#include "app/CommandTarget.h"

#include <vector>

class CCommandRouter {
public:
    void SetTargets(std::vector<CCmdTarget*> targets) { m_targets = std::move(targets); }
    // False when no target handled the command.
    bool Route(int id) const;
    bool IsEnabled(int id) const;

private:
    std::vector<CCmdTarget*> m_targets;
};
