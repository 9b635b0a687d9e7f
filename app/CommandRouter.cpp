/*
 * Asks each target in order whether it handles a command id; the first that answers decides both
 * enabling and routing, and null targets are skipped.
 */
#include "app/CommandRouter.h"

bool CCommandRouter::Route(int id) const
{
    for (CCmdTarget* target : m_targets)
        if (target && target->IsCommandEnabled(id).has_value())
            return target->IsCommandEnabled(id).value() && target->OnCommand(id);
    return false;
}

bool CCommandRouter::IsEnabled(int id) const
{
    for (const CCmdTarget* target : m_targets)
        if (target)
            if (const auto enabled = target->IsCommandEnabled(id))
                return *enabled;
    return false;
}
