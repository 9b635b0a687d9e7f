#include "platform/base/WorkerWaiting.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef _OPENMP
#include <omp.h>
#endif

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {
// Runs this test program again with `extra` added to its environment and returns what the
// OpenMP runtime printed of its settings.
std::string RuntimeSettingsOfChild(const std::vector<std::string>& extra)
{
    std::vector<std::string> variables = extra;
    variables.push_back("OMP_DISPLAY_ENV=verbose");
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("OMP_", 0) != 0 && entry.rfind("GOMP_", 0) != 0 && entry.rfind("HALVORA_", 0) != 0)
            variables.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filter = "--gtest_filter=NoSuchTest";
    char* argv[] = {program.data(), filter.data(), nullptr};

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string printed;
    char buffer[4096];
    for (ssize_t n; spawned == 0 && (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        printed.append(buffer, std::size_t(n));
    close(pipeEnds[0]);
    int status = 0;
    if (spawned == 0)
        waitpid(child, &status, 0);
    return printed;
}
}  // namespace

#ifdef _OPENMP
TEST(WorkerWaiting, TheRuntimeWaitsTheProgramsWayWhateverTheEnvironmentSays)
{
    const std::vector<std::vector<std::string>> environments = {
        {},
        {"OMP_WAIT_POLICY=active"},
        {"OMP_WAIT_POLICY=passive", "GOMP_SPINCOUNT=infinite"},
    };
    ASSERT_GE(omp_get_max_threads(), 1);  // the runtime is loaded here, and so in the child
    for (const auto& extra : environments) {
        const std::string settings = RuntimeSettingsOfChild(extra);
        EXPECT_NE(settings.find("OMP_WAIT_POLICY = 'PASSIVE'"), std::string::npos) << settings;
        EXPECT_NE(settings.find("GOMP_SPINCOUNT = '10000'"), std::string::npos) << settings;
    }
}
#endif
