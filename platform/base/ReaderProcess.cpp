#include "platform/base/ReaderProcess.h"

#include "platform/base/ProcessReaper.h"
#include "platform/base/ReadCancel.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <memory>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
constexpr std::size_t kMaxFds = 8;
// How often a waiting read looks at its cancel request.
constexpr int kCancelPollMs = 10;
// How long a reader that answered or hung up gets to end by itself before it is killed.
constexpr int kEndGraceMs = 1000;

// A descriptor that turns readable once the process has ended, closed with its scope; -1 where
// the kernel has none.
struct ProcessEndFd {
    explicit ProcessEndFd(int pid) : fd(int(::syscall(SYS_pidfd_open, pid, 0))) {}
    ~ProcessEndFd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    ProcessEndFd(const ProcessEndFd&) = delete;
    ProcessEndFd& operator=(const ProcessEndFd&) = delete;
    const int fd;
};

// False when the process is still running after ms (true when that cannot be told).
bool EndsWithin(int pid, int ms)
{
    const ProcessEndFd ended(pid);
    if (ended.fd < 0)
        return true;
    pollfd wait{ended.fd, POLLIN, 0};
    int ready;
    do
        ready = ::poll(&wait, 1, ms);
    while (ready < 0 && errno == EINTR);
    return ready != 0;
}

bool HasHungUp(int socket)
{
    pollfd wait{socket, POLLIN, 0};
    return ::poll(&wait, 1, 0) > 0 && (wait.revents & (POLLHUP | POLLERR));
}

bool IsExecutable(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}
}  // namespace

CReaderProcess::~CReaderProcess()
{
    Dismiss();
}

void CReaderProcess::Dismiss()
{
    if (m_pid > 0) {
        Kill();
        ReapLater(m_pid);  // its teardown need not hold up the read
        m_pid = -1;
        m_end = ReaderEnd::kCancelled;
    }
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}

std::string CReaderProcess::ExecutablePath()
{
    static const std::string path = [] {
        char self[4096];
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (n > 0) {
            std::string beside(self, std::size_t(n));
            beside = beside.substr(0, beside.find_last_of('/') + 1) + "halvora-reader";
            if (IsExecutable(beside))
                return beside;
        }
#ifdef HALVORA_BUILT_READER
        // The build tree's reader serves only the build tree's own programs (its tests); an
        // installed program never runs a file from wherever it happened to be built.
        char tree[PATH_MAX];
        if (n > 0 && ::realpath(HALVORA_BUILD_TREE, tree) &&
            std::string(self, std::size_t(n)).rfind(std::string(tree) + "/", 0) == 0)
            return std::string(HALVORA_BUILT_READER);
#endif
        return std::string();
    }();
    return path;
}

// One reader started ahead, by a thread of its own that lives as long as the program (a reader
// dies with the thread that started it). Whoever takes it asks for the next one when it suits
// (StartNextAhead).
class CSpareReader {
public:
    static CSpareReader& Shared()
    {
        static CSpareReader* spare = new CSpareReader;  // never destroyed: its thread runs to the end
        return *spare;
    }

    void Prepare(const std::string& executable)
    {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_executable = executable;
            m_bWanted = true;
        }
        m_wake.notify_one();
    }

    bool Take(const std::string& executable, CReaderProcess& reader)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_executable = executable;
        // A spawn under way ends within milliseconds (the reader is running once it returns);
        // waiting for it costs less than starting a second reader beside it.
        m_spawned.wait(hold, [this] { return !m_bSpawning; });
        const bool taken = m_spare.m_pid > 0 && m_spareExecutable == executable;
        if (taken) {
            std::swap(reader.m_pid, m_spare.m_pid);
            std::swap(reader.m_socket, m_spare.m_socket);
            reader.m_end = ReaderEnd::kRunning;
        } else {
            m_bWanted = false;  // this read starts its own; one not yet begun would only idle
        }
        hold.unlock();
        m_wake.notify_one();
        return taken;
    }

private:
    CSpareReader()
    {
        std::thread([this] { Run(); }).detach();
    }

    void Run()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        for (;;) {
            m_wake.wait(hold, [this] { return m_bWanted && m_spare.m_pid <= 0; });
            m_bWanted = false;
            m_bSpawning = true;
            const std::string executable = m_executable;
            hold.unlock();
            CReaderProcess started;
            const bool spawned = started.Spawn(executable);
            hold.lock();
            if (spawned) {
                std::swap(started.m_pid, m_spare.m_pid);
                std::swap(started.m_socket, m_spare.m_socket);
                m_spareExecutable = executable;
            }
            m_bSpawning = false;
            m_spawned.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake, m_spawned;
    bool m_bWanted = false, m_bSpawning = false;
    std::string m_executable, m_spareExecutable;
    CReaderProcess m_spare;
};

namespace {
std::atomic<bool> g_keepOneAhead{false};
}  // namespace

void CReaderProcess::StartAhead()
{
    if (const std::string executable = ExecutablePath(); !executable.empty())
        CSpareReader::Shared().Prepare(executable);
}

void CReaderProcess::KeepOneAhead()
{
    g_keepOneAhead.store(true, std::memory_order_relaxed);
}

void CReaderProcess::StartNextAhead(const std::string& executable)
{
    if (g_keepOneAhead.load(std::memory_order_relaxed) && !executable.empty())
        CSpareReader::Shared().Prepare(executable);
}

bool CReaderProcess::Start(const std::string& executable)
{
    if (!executable.empty() && CSpareReader::Shared().Take(executable, *this)) {
        if (!HasHungUp(m_socket))
            return true;
        // Killed while it waited (the memory killer takes idle processes too): this read starts
        // its own.
        Reap(false);
    }
    return Spawn(executable);
}

bool CReaderProcess::Spawn(const std::string& executable)
{
    int pair[2];
    if (executable.empty() || ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        m_end = ReaderEnd::kNotStarted;
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The reader's socket is its descriptor 3; everything else of ours stays behind.
    posix_spawn_file_actions_adddup2(&actions, pair[1], kReaderSocket);
    posix_spawn_file_actions_addclosefrom_np(&actions, kReaderSocket + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_USEVFORK);
    const std::string parent = std::to_string(::getpid());
    char* argv[] = {const_cast<char*>("halvora-reader"), const_cast<char*>(parent.c_str()), nullptr};
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pair[1]);
    if (error != 0) {
        ::close(pair[0]);
        m_end = ReaderEnd::kNotStarted;
        return false;
    }
    m_socket = pair[0];
    m_pid = pid;
    m_end = ReaderEnd::kRunning;
    return true;
}

bool CReaderProcess::Send(const std::vector<std::uint8_t>& bytes, const std::vector<int>& fds)
{
    return m_socket >= 0 && SendOn(m_socket, bytes, fds);
}

void CReaderProcess::Advise(const std::vector<std::uint8_t>& bytes)
{
    if (m_socket >= 0)
        SendOn(m_socket, bytes, {}, MSG_DONTWAIT);
}

bool CReaderProcess::SendOn(int socket, const std::vector<std::uint8_t>& bytes, const std::vector<int>& fds,
                            int flags)
{
    if (bytes.empty() || bytes.size() > kMaxMessage || fds.size() > kMaxFds)
        return false;
    iovec io{const_cast<std::uint8_t*>(bytes.data()), bytes.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxFds)] = {};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    if (!fds.empty()) {
        message.msg_control = control;
        message.msg_controllen = CMSG_SPACE(sizeof(int) * fds.size());
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
        std::memcpy(CMSG_DATA(header), fds.data(), sizeof(int) * fds.size());
    }
    ssize_t sent;
    do
        sent = ::sendmsg(socket, &message, MSG_NOSIGNAL | flags);
    while (sent < 0 && errno == EINTR);
    return sent == ssize_t(bytes.size());
}

void CReaderProcess::CloseFds(std::vector<int>& fds)
{
    for (const int fd : fds)
        ::close(fd);
    fds.clear();
}

bool CReaderProcess::ReceiveOn(int socket, std::vector<std::uint8_t>& bytes, std::vector<int>& fds, int flags)
{
    // One buffer a thread for every message: filling a new one each time cost more than the talk.
    thread_local const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kMaxMessage]);
    bytes.clear();
    fds.clear();
    iovec io{buffer.get(), kMaxMessage};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxFds)] = {};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got;
    do
        got = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC | flags);
    while (got < 0 && errno == EINTR);
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header))
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS) {
            const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            const auto* data = reinterpret_cast<const int*>(CMSG_DATA(header));
            fds.insert(fds.end(), data, data + count);
        }
    // A cut message or cut descriptors are refused whole.
    if (got <= 0 || (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC))) {
        CloseFds(fds);
        return false;
    }
    bytes.assign(buffer.get(), buffer.get() + got);
    return true;
}

bool CReaderProcess::Receive(std::vector<std::uint8_t>& bytes, std::vector<int>& fds,
                             const std::shared_ptr<CReadCancel>& cancel)
{
    if (m_socket < 0)
        return false;
    // The reader's end is watched beside its socket: a child it left holding the socket must
    // not keep the read waiting after the reader itself is gone.
    const ProcessEndFd ended(m_pid);
    for (;;) {
        if (cancel && cancel->Cancelled()) {
            Kill();
            Reap(true);
            return false;
        }
        pollfd waits[2] = {{m_socket, POLLIN, 0}, {ended.fd, POLLIN, 0}};
        const int ready = ::poll(waits, ended.fd >= 0 ? 2 : 1, cancel ? kCancelPollMs : -1);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0) {
            if (waits[0].revents & POLLIN) {
                if (ReceiveOn(m_socket, bytes, fds))
                    return true;
            }
            break;  // hung up or ended without a message, or a message refused
        }
    }
    Reap(false);
    return false;
}

void CReaderProcess::Finish()
{
    if (m_pid > 0)
        Reap(false);
}

void CReaderProcess::Kill()
{
    if (m_pid > 0)
        ::kill(m_pid, SIGKILL);
}

void CReaderProcess::Reap(bool killedByUs)
{
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
    if (m_pid <= 0)
        return;
    // One that has answered or hung up has nothing left to do, and never keeps its parent
    // waiting: past a moment to end by itself, it is killed.
    if (!killedByUs && !EndsWithin(m_pid, kEndGraceMs))
        Kill();
    int status = 0;
    pid_t done;
    do
        done = ::waitpid(m_pid, &status, 0);
    while (done < 0 && errno == EINTR);
    m_pid = -1;
    if (done < 0) {
        m_end = ReaderEnd::kKilled;
        return;
    }
    if (WIFEXITED(status)) {
        m_end = killedByUs ? ReaderEnd::kCancelled : ReaderEnd::kExited;
        return;
    }
    m_nSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    if (killedByUs)
        m_end = ReaderEnd::kCancelled;
    else if (m_nSignal == SIGXCPU)
        m_end = ReaderEnd::kOverCpu;
    else if (m_nSignal == SIGKILL || m_nSignal == SIGTERM || m_nSignal == SIGINT || m_nSignal == SIGHUP)
        m_end = ReaderEnd::kKilled;
    else
        m_end = ReaderEnd::kCrashed;
}
