/*
 * Row sliders render only on SB_ENDSCROLL. Gamma, strength and curve changes refresh, except
 * during SB_THUMBTRACK when curve tables, a stale result or a filter numbered 4 or more make the
 * refresh costly.
 */
#include "tonemap/dialogcore/RefreshRule.h"

#include "platform/base/ScrollCodes.h"

namespace {
constexpr int kFirstCostlyFilter = 4;
}  // namespace

ChangeAction ActionForChange(ChangeSource source, int code, const RefreshCost& cost)
{
    switch (source) {
    case ChangeSource::RowSlider:
        return code == SB_ENDSCROLL ? ChangeAction::QuickRender : ChangeAction::Nothing;
    case ChangeSource::GammaOrStrength:
    case ChangeSource::CurveEditor: {
        const bool costly = cost.curveTables || cost.resultStale || cost.filter >= kFirstCostlyFilter;
        return code == SB_THUMBTRACK && costly ? ChangeAction::Nothing : ChangeAction::Refresh;
    }
    default:
        return ChangeAction::Nothing;
    }
}
