/*
 * Maps a change to its action. A row slider renders Quick only when its scroll ends. Gamma,
 * strength and curve edits refresh, except while the thumb is tracking and a refresh would be
 * costly. Other changes do nothing.
 */
#include "tonemap/dialog/RefreshRule.h"

namespace {
constexpr int kThumbTrack = 5;
constexpr int kEndScroll = 8;
constexpr int kFirstCostlyFilter = 4;
}  // namespace

ChangeAction ActionForChange(ChangeSource source, int code, const RefreshCost& cost)
{
    switch (source) {
    case ChangeSource::RowSlider:
        return code == kEndScroll ? ChangeAction::QuickRender : ChangeAction::Nothing;
    case ChangeSource::GammaOrStrength:
    case ChangeSource::CurveEditor: {
        // For example, filter 3 with no curve tables and a fresh result is cheap, so it refreshes
        // even while tracking.
        const bool costly = cost.curveTables || cost.resultStale || cost.filter >= kFirstCostlyFilter;
        return code == kThumbTrack && costly ? ChangeAction::Nothing : ChangeAction::Refresh;
    }
    default:
        return ChangeAction::Nothing;
    }
}
