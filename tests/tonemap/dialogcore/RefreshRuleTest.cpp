/*
 * Table test of ActionForChange, which picks a quick render, a refresh or nothing. It decides from
 * the control that changed, a notification code and the RefreshCost of the current filter state.
 */
#include "tonemap/dialogcore/RefreshRule.h"

#include <gtest/gtest.h>

// Row sliders render when released; gamma, strength and curves refresh, and while dragging
// only in the cheap case.
TEST(RefreshRuleTest, ChangesRenderRefreshOrWait)
{
    // Two pairs of profiles are compared here. cheap and orton differ only in the third field,
    // which is the filter printed on failure. curves and stale each set one of the two flags.
    const RefreshCost cheap{false, false, 3};
    const RefreshCost curves{true, false, 0};
    const RefreshCost stale{false, true, 0};
    const RefreshCost orton{false, false, 4};
    const struct {
        ChangeSource source;
        int code;
        RefreshCost cost;
        ChangeAction action;
    } cases[] = {
        {ChangeSource::RowSlider, 8, cheap, ChangeAction::QuickRender},
        {ChangeSource::RowSlider, 5, cheap, ChangeAction::Nothing},
        {ChangeSource::RowSlider, 4, cheap, ChangeAction::Nothing},
        {ChangeSource::GammaOrStrength, 5, cheap, ChangeAction::Refresh},
        {ChangeSource::GammaOrStrength, 5, curves, ChangeAction::Nothing},
        {ChangeSource::GammaOrStrength, 5, stale, ChangeAction::Nothing},
        {ChangeSource::GammaOrStrength, 5, orton, ChangeAction::Nothing},
        {ChangeSource::GammaOrStrength, 8, curves, ChangeAction::Refresh},
        {ChangeSource::GammaOrStrength, 8, stale, ChangeAction::Refresh},
        {ChangeSource::CurveEditor, 8, orton, ChangeAction::Refresh},
        {ChangeSource::Other, 8, cheap, ChangeAction::Nothing},
    };
    // On failure the message prints the source as an integer, with the code and the filter, so the
    // failing row can be found in the table.
    for (const auto& c : cases)
        EXPECT_EQ(ActionForChange(c.source, c.code, c.cost), c.action)
            << int(c.source) << " code " << c.code << " filter " << c.cost.filter;
}
