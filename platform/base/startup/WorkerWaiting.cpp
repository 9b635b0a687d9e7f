// How idle worker threads wait for the next parallel section. By default the OpenMP runtime
// spins for milliseconds first; beside other busy programs the spinning threads take the cores
// that the working threads need, and a second of work takes minutes. The program's own choice:
// idle threads spin for a fraction of a millisecond, then sleep.
//
// The runtime reads its wait settings with getenv, once, in its own start-up code, and offers
// no call to change them later. The environment cannot be changed in time from inside the
// program: code in the executable's pre-initialisation array runs before the C library's own
// start-up, which then puts back the environment the process was given. So this object, linked
// into every program (not into a library: see platform/base/CMakeLists.txt), defines getenv
// itself: the runtime's start-up, and any other library's, is answered with the program's
// settings; from the program's first constructor on, getenv reads the environment as the C
// library's does. The environment itself is never changed, so the programs this one opens get
// the user's as it was, and nothing is started again: debuggers, tools and the dynamic loader
// run the program as any other.
//
// HALVORA_KEEP_RUNTIME_WAITING (set to anything) leaves the runtime as the environment starts
// it: the benchmarks compare.

#include <cstdlib>
#include <cstring>

extern char** environ;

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

constexpr const char* kKeepRuntimeWaiting = "HALVORA_KEEP_RUNTIME_WAITING";

// Cleared by the program's first constructor, which runs after every shared library's start-up
// and before any other code of the program. Start-up runs on one thread.
bool librariesStarting = true;

char* EnvironmentValue(const char* name)
{
    if (!environ || name[0] == '\0')
        return nullptr;
    const std::size_t length = std::strlen(name);
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, name, length) == 0 && (*entry)[length] == '=')
            return *entry + length + 1;
    return nullptr;
}

const char* OwnSetting(const char* name)
{
    for (const WorkerWaitSetting& setting : kSettings)
        if (std::strcmp(name, setting.name) == 0)
            return EnvironmentValue(kKeepRuntimeWaiting) ? nullptr : setting.value;
    return nullptr;
}

[[gnu::constructor(101)]] void EndLibraryStartUp()
{
    librariesStarting = false;
}
}  // namespace

extern "C" char* getenv(const char* name) noexcept
{
    if (librariesStarting)
        if (const char* own = OwnSetting(name))
            return const_cast<char*>(own);
    return EnvironmentValue(name);
}
