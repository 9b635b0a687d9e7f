/*
 * Picks the linear response 1 in place of choice 0 when the list is non-empty and every record is
 * 16-bit; a null record counts as not 16-bit.
 */
#include "create/core/LinearResponse.h"

#include <algorithm>

int EffectiveResponse(const SourceExposureList& sources, int response)
{
    const bool allLinear = !sources.empty() && std::all_of(sources.begin(), sources.end(), [](const auto& record) {
        return record && record->is16Bit;
    });
    return response == 0 && allLinear ? 1 : response;
}
