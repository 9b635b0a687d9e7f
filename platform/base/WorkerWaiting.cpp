#include "platform/base/WorkerWaiting.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {
struct WorkerWaitSetting {
    const char* name;
    const char* value;
};

// Idle threads spin briefly, then sleep. Measured on a quiet machine, a wake from sleep costs a
// tenth of a millisecond or more, and the gradient method meets a few thousand times a render;
// beside busy programs a longer spin holds cores that the thread waited for needs (the
// runtime's default spins for milliseconds, and a second of work then takes minutes).
constexpr WorkerWaitSetting kSettings[] = {
    {"OMP_WAIT_POLICY", "passive"},
    {"GOMP_SPINCOUNT", "10000"},
};

// Set (to anything) to leave the runtime as the environment starts it: the benchmarks compare.
constexpr const char* kKeepRuntimeWaiting = "HALVORA_KEEP_RUNTIME_WAITING";

bool SettingsHold()
{
    for (const WorkerWaitSetting& setting : kSettings) {
        const char* value = std::getenv(setting.name);
        if (!value || std::strcmp(value, setting.value) != 0)
            return false;
    }
    return true;
}
}  // namespace

void EnsureOwnWorkerWaiting(char** argv)
{
    if (std::getenv(kKeepRuntimeWaiting) || SettingsHold() || !argv || !argv[0])
        return;
    for (const WorkerWaitSetting& setting : kSettings)
        if (setenv(setting.name, setting.value, 1) != 0)
            return;
    execv("/proc/self/exe", argv);
    // Still here: the restart failed; run on with the runtime as it started.
}
