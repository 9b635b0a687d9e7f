#include <gtest/gtest.h>

#include <elf.h>
#include <link.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef _OPENMP
#include <omp.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {
constexpr const char* kWaitingVariables[] = {"OMP_WAIT_POLICY", "GOMP_SPINCOUNT"};
constexpr const char* kEnvironmentProbe = "WorkerWaiting.ProgramsOpenedGetTheEnvironmentTheProgramWasGiven";

bool IsRuntimeOrOwnVariable(const std::string& entry)
{
    return entry.starts_with("OMP_") || entry.starts_with("GOMP_") || entry.starts_with("HALVORA_");
}

// The dynamic loader named in this program's header.
std::string LoaderOfThisProgram()
{
    std::string loader;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            for (int i = 0; i < info->dlpi_phnum; ++i)
                if (info->dlpi_phdr[i].p_type == PT_INTERP)
                    *static_cast<std::string*>(found) =
                        reinterpret_cast<const char*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
            return 1;  // the first entry is the program itself
        },
        &loader);
    return loader;
}

struct ChildRun {
    int status = -1;
    std::string printed;  // both output streams
};

// Runs the environment probe of this test program in a child, started by `loader` (as a program
// of its own when empty), with `extra` and the runtime's report of its settings added to
// an environment free of the runtime's and the program's variables.
ChildRun RunProbe(const std::string& loader, const std::vector<std::string>& extra)
{
    std::vector<std::string> variables = extra;
    variables.push_back("OMP_DISPLAY_ENV=verbose");
    for (char** e = environ; *e; ++e)
        if (!IsRuntimeOrOwnVariable(*e))
            variables.push_back(*e);
    std::vector<std::string> arguments;
    if (!loader.empty())
        arguments.push_back(loader);
    arguments.push_back(std::filesystem::read_symlink("/proc/self/exe"));
    arguments.push_back(std::string("--gtest_filter=") + kEnvironmentProbe);

    std::vector<char*> envp;
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    ChildRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    char buffer[4096];
    for (ssize_t n; spawned == 0 && (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        run.printed.append(buffer, std::size_t(n));
    close(pipeEnds[0]);
    if (spawned == 0 && waitpid(child, &run.status, 0) != child)
        run.status = -1;
    return run;
}

// The entry "NAME=value" of `environment`, or nothing.
std::string GivenEntry(const std::vector<std::string>& environment, const std::string& name)
{
    for (const std::string& entry : environment)
        if (entry.starts_with(name + "="))
            return entry;
    return {};
}

// The environment the process was started with, as the kernel keeps it.
std::vector<std::string> StartingEnvironment()
{
    std::ifstream file("/proc/self/environ", std::ios::binary);
    std::vector<std::string> entries;
    for (std::string entry; std::getline(file, entry, '\0');)
        entries.push_back(entry);
    return entries;
}

std::vector<std::string> CurrentEnvironment()
{
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e)
        entries.push_back(*e);
    return entries;
}
}  // namespace

// Also the probe the tests below run in a child: it prints the waiting variables it sees, for
// its parent to compare with what it gave.
TEST(WorkerWaiting, ProgramsOpenedGetTheEnvironmentTheProgramWasGiven)
{
    for (const char* name : kWaitingVariables) {
        EXPECT_EQ(GivenEntry(CurrentEnvironment(), name), GivenEntry(StartingEnvironment(), name));
        if (const char* value = std::getenv(name))
            std::printf("after start: %s=%s\n", name, value);
    }
}

#ifdef _OPENMP
TEST(WorkerWaiting, TheRuntimeWaitsTheProgramsWayAndTheUsersSettingsPassOn)
{
    struct Case {
        bool throughLoader;
        std::vector<std::string> environment;
        const char* policy;
        const char* spinCount;
    };
    const Case cases[] = {
        {false, {}, "PASSIVE", "10000"},
        {false, {"OMP_WAIT_POLICY=active"}, "PASSIVE", "10000"},
        {false, {"OMP_WAIT_POLICY=passive", "GOMP_SPINCOUNT=infinite"}, "PASSIVE", "10000"},
        {false, {"GOMP_SPINCOUNT=300"}, "PASSIVE", "10000"},
        // Run by the dynamic loader, as tools that bring their own loader run it.
        {true, {"OMP_WAIT_POLICY=active"}, "PASSIVE", "10000"},
        // Left as the environment starts it, for benchmarks that compare.
        {false, {"HALVORA_KEEP_RUNTIME_WAITING=1", "OMP_WAIT_POLICY=active", "GOMP_SPINCOUNT=300"}, "ACTIVE", "300"},
    };
    ASSERT_GE(omp_get_max_threads(), 1);  // the runtime is loaded here, and so in the child
    const std::string loader = LoaderOfThisProgram();
    ASSERT_FALSE(loader.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.environment) + (c.throughLoader ? " through the loader" : ""));
        const ChildRun run = RunProbe(c.throughLoader ? loader : std::string(), c.environment);
        ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.printed;
        EXPECT_NE(run.printed.find(std::string("OMP_WAIT_POLICY = '") + c.policy + "'"), std::string::npos)
            << run.printed;
        EXPECT_NE(run.printed.find(std::string("GOMP_SPINCOUNT = '") + c.spinCount + "'"), std::string::npos)
            << run.printed;
        for (const char* name : kWaitingVariables) {
            const std::string given = GivenEntry(c.environment, name);
            if (given.empty()) {
                EXPECT_EQ(run.printed.find(std::string("after start: ") + name + "="), std::string::npos)
                    << run.printed;
            } else {
                EXPECT_NE(run.printed.find("after start: " + given + "\n"), std::string::npos) << run.printed;
            }
        }
    }
}
#endif
