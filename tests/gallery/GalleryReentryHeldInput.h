#pragma once
// Rows of --bench-reentry for input held during the Tone Mapping dialog's renders: it must act
// as the same input would live. Each row reports as the table does.

#include "ReentryTable.h"

#include <functional>
#include <vector>

std::vector<ReentryOutcome> RunHeldInputRows(const std::function<void(const ReentryOutcome&)>& report);
