#include "platform/kit/KitError.h"

namespace {
thread_local int t_lastError = KIT_OK;
}

int KitGetLastError()
{
    return t_lastError;
}

void KitSetLastError(int error)
{
    t_lastError = error;
}

int KitFail(int error)
{
    t_lastError = error;
    return error;
}
