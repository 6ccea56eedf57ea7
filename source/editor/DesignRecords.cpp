/*
 * Decides whether a group's controls are active from the latest values of its state parameters. By
 * default every state must be active. With anyState one is enough, and then a state with no listed
 * values must be above zero rather than just nonzero.
 */
#include "editor/DesignRecords.h"

#include <algorithm>

namespace tonra
{
bool ParameterGroup::StateParameter::isActive() const
{
    const int v = value.load(std::memory_order_relaxed);
    // With no listed values, any nonzero value counts as active, including a negative one.
    if (values.empty())
        return v != 0;
    return std::find(values.begin(), values.end(), v) != values.end();
}

bool ParameterGroup::isActive() const
{
    if (anyState)
    {
        for (const auto& s : states)
        {
            const int v = s.value.load(std::memory_order_relaxed);
            // In this branch a value-less state needs a positive value, so a negative value does
            // not count as active.
            if (s.values.empty() ? v > 0 : s.isActive())
                return true;
        }
        return false;
    }
    for (const auto& s : states)
        if (!s.isActive())
            return false;
    return true;
}
} // namespace tonra
