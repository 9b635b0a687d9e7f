/*
 * Totals the CPU time and resident memory of this process and all its descendants from /proc and
 * getrusage. DescendantsOf walks the process tree through each thread's children list.
 * CurrentProcessUsage adds the live descendants' CPU time, read from their stat lines, to this
 * process's own time and its waited-for children's time. The sampler's thread sums resident memory
 * over the same tree every 5 ms and keeps the largest sum.
 */
#include "GalleryProcessUsage.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
constexpr auto kSampleEvery = std::chrono::milliseconds(5);

double Seconds(const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) * 1e-6; }

std::string ProcFolder(int pid) { return "/proc/" + std::to_string(pid); }

// Children hang off the thread that started them: every thread's list counts.
std::vector<int> ChildrenOf(int pid)
{
    std::vector<int> children;
    std::error_code error;
    // The error_code form yields no entries, instead of throwing, when the process has already
    // gone.
    for (const auto& task : std::filesystem::directory_iterator(ProcFolder(pid) + "/task", error)) {
        std::ifstream list(task.path() / "children");
        for (int child = 0; list >> child;)
            children.push_back(child);
    }
    return children;
}

std::vector<int> DescendantsOf(int pid)
{
    std::vector<int> found = ChildrenOf(pid);
    // An index, not an iterator, since insert may reallocate. The list grows as it is read: A's
    // child B is found first, then B's child C on B's turn.
    for (std::size_t i = 0; i < found.size(); ++i) {
        const std::vector<int> more = ChildrenOf(found[i]);
        found.insert(found.end(), more.begin(), more.end());
    }
    return found;
}

// User and system seconds of a live process, from its stat line (fields 14 and 15).
double CpuSecondsOf(int pid)
{
    std::ifstream stat(ProcFolder(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return 0.0;
    const auto close = line.rfind(')');  // the name may hold blanks
    if (close == std::string::npos)
        return 0.0;
    // close + 2 skips the ')' and the blank after it, so the first field read is field 3. Fields
    // 14 and 15 are in clock ticks, so 250 ticks at 100 a second give 2.5 s.
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            user = std::stoull(field);
        if (i == 15)
            system = std::stoull(field);
    }
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

double WaitedForChildrenSeconds()
{
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    return Seconds(children.ru_utime) + Seconds(children.ru_stime);
}

double ResidentMbOf(int pid)
{
    std::ifstream status(ProcFolder(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;  // kB
    return 0.0;
}
}  // namespace

ProcessUsage CurrentProcessUsage()
{
    // A reader waited for while its live figures are read moves from one count to the other:
    // read again until no child was waited for meanwhile, so it is counted once.
    for (;;) {
        ProcessUsage usage;
        const double waitedFor = WaitedForChildrenSeconds();
        usage.residentMb = ResidentMbOf(getpid());
        for (const int pid : DescendantsOf(getpid())) {
            usage.cpuSeconds += CpuSecondsOf(pid);
            usage.residentMb += ResidentMbOf(pid);
            ++usage.liveDescendants;
        }
        if (WaitedForChildrenSeconds() != waitedFor)
            continue;
        rusage self{};
        getrusage(RUSAGE_SELF, &self);
        usage.cpuSeconds += Seconds(self.ru_utime) + Seconds(self.ru_stime) + waitedFor;
        return usage;
    }
}

CPeakMemorySampler::CPeakMemorySampler()
    : m_thread([this] {
          while (!m_bStop.load()) {
              double total = ResidentMbOf(getpid());
              for (const int pid : DescendantsOf(getpid()))
                  total += ResidentMbOf(pid);
              m_peakMb.store(std::max(m_peakMb.load(), total));
              std::this_thread::sleep_for(kSampleEvery);
          }
      })
{
}

CPeakMemorySampler::~CPeakMemorySampler()
{
    // The thread sees the stop at its next check, after at most one 5 ms sleep and one sample, and
    // join waits for it.
    m_bStop = true;
    m_thread.join();
}

double CPeakMemorySampler::PeakMb() const { return m_peakMb.load(); }
