// The door against a reader that lies, hangs or misbehaves (tests/image/fake-reader), and
// against many reads at once: the program refuses what does not add up, never waits on a
// reader that will not end, keeps what it held, and leaks neither descriptors nor processes.

#include "image/BitmapImage.h"
#include "image/PixelTake.h"
#include "image/ReaderDoor.h"
#include "platform/base/ReaderProcess.h"
#include "platform/base/ReadCancel.h"
#include "platform/kit/KitError.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <future>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::uint8_t kFakeByte = 0x5A;  // every byte of the fake reader's honest picture

struct ProcessEntry {
    pid_t pid = 0;
    std::string name;
    char state = 0;
    long cpuTicks = 0;  // user and system time
};

// This process's children as /proc shows them.
std::vector<ProcessEntry> Children()
{
    std::vector<ProcessEntry> children;
    DIR* proc = ::opendir("/proc");
    while (dirent* entry = proc ? ::readdir(proc) : nullptr) {
        if (std::atoi(entry->d_name) <= 0)
            continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        ProcessEntry child;
        std::string state;
        pid_t parent = 0;
        if (stat >> child.pid >> child.name >> state >> parent && parent == ::getpid()) {
            child.state = state.empty() ? 0 : state[0];
            long field = 0, user = 0, system = 0;
            for (int i = 5; i <= 13 && stat >> field; ++i) {
            }
            if (stat >> user >> system)
                child.cpuTicks = user + system;
            children.push_back(child);
        }
    }
    if (proc)
        ::closedir(proc);
    return children;
}

int ZombieChildren()
{
    int zombies = 0;
    for (const ProcessEntry& child : Children())
        zombies += child.state == 'Z';
    return zombies;
}

// Waits for condition, within a bound far above its normal time: a reader being started ahead
// or reaped on another thread holds a socket, or shows as a zombie, for a moment.
bool Eventually(const std::function<bool()>& condition)
{
    // Its answer is the look that ended the wait: a dismissed reader can turn zombie for a
    // moment between two looks.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::yield();
    }
}

bool NoZombieChildren()
{
    return Eventually([] { return ZombieChildren() == 0; });
}

// Descriptors of this process by kind: sockets, memory files and everything else.
struct FdCount {
    int sockets = 0, memoryFiles = 0, others = 0;
};
FdCount CountFds()
{
    FdCount count;
    DIR* fds = ::opendir("/proc/self/fd");
    while (dirent* entry = fds ? ::readdir(fds) : nullptr) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == ::dirfd(fds))
            continue;
        char target[256] = {};
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        if (::readlink(link.c_str(), target, sizeof target - 1) < 0)
            continue;
        const std::string text = target;
        if (text.rfind("socket:", 0) == 0)
            ++count.sockets;
        else if (text.rfind("/memfd:", 0) == 0)
            ++count.memoryFiles;
        else
            ++count.others;
    }
    if (fds)
        ::closedir(fds);
    return count;
}

// Kills every fake reader left running, so that a read a test gave up on can end.
void KillFakeReaders()
{
    for (const ProcessEntry& child : Children())
        if (child.name == "(halvora-fake-re)")
            ::kill(child.pid, SIGKILL);
}

class ReaderDoorHostile : public ::testing::Test {
protected:
    void SetUp() override { CReaderDoor::SetReaderForTesting(HALVORA_FAKE_READER); }
    void TearDown() override
    {
        CReaderDoor::SetReaderForTesting("");
        CPixelTake::RefuseCopiesForTesting(false);
    }

    // The file the fake reader acts on: its name says what the reader does.
    std::string Act(const std::string& act)
    {
        const std::string path = dir.File(act + ".png");
        WriteFileText(path, "any bytes: the fake reader never looks at them");
        return path;
    }

    // Loads path through the fake reader on a thread of its own with a cancel request; a read
    // still running after a bound far above its normal time fails the test and its readers are
    // killed, so that the test itself ends.
    int LoadBounded(const std::string& path, CBitmapImage& picture,
                    const std::shared_ptr<CReadCancel>& cancel = std::make_shared<CReadCancel>())
    {
        auto load = std::async(std::launch::async, [&] {
            const CReadCancelScope scope(cancel);
            return picture.Load(path);
        });
        if (load.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            ADD_FAILURE() << path << ": the program is still waiting on its reader";
            KillFakeReaders();
        }
        return load.get();
    }

    TempDir dir;
};

// A picture the load must not lose when the reader fails it.
void HoldAPicture(CBitmapImage& picture)
{
    ASSERT_EQ(picture.Create(5, 3, 24), KIT_OK);
    std::memset(picture.GetPixels(), 0x11, CBitmapImage::GetBufferSize(5, 3, 24));
}

bool HoldsOnlyFakeBytes(const CBitmapImage& picture)
{
    const std::size_t bytes = CBitmapImage::GetBufferSize(picture.GetWidth(), picture.GetHeight(), picture.GetBits());
    for (std::size_t i = 0; i < bytes; ++i)
        if (picture.GetPixels()[i] != kFakeByte)
            return false;
    return bytes > 0;
}

TEST_F(ReaderDoorHostile, AnHonestFakeReaderIsHeard)
{
    CBitmapImage picture;
    ASSERT_EQ(LoadBounded(Act("honest"), picture), KIT_OK);
    EXPECT_EQ(picture.GetWidth(), 16);
    EXPECT_TRUE(HoldsOnlyFakeBytes(picture));
}

// Each lie, told where the program copies the pixels out of the reader and, for the lies about
// memory files, where the system refuses such copies and the pixels come in sealed files.
TEST_F(ReaderDoorHostile, AReplyThatDoesNotAddUpIsRefusedAndNothingHeldIsLost)
{
    const struct {
        bool files;
        const char* lie;
    } kLies[] = {{false, "badaddress"}, {false, "shortmapping"}, {false, "huge"},      {false, "negative"},
                 {false, "zero"},       {false, "sizemismatch"}, {false, "truncated"}, {false, "garbage"},
                 {false, "oversized"},  {false, "toomanyfds"},   {false, "exits"},     {false, "diesmidtake"},
                 {false, "unmapsmidtake"}, {false, "holemidway"},
                 {false, "earlyshifts"}, {false, "earlyshrinks"}, {false, "earlyover"}, {false, "earlyhuge"},
                 {true, "unsealed"},    {true, "shortfile"},     {true, "futurewrite"}, {true, "nofiles"}};
    const FdCount before = CountFds();
    for (const auto& c : kLies) {
        SCOPED_TRACE(c.lie);
        CPixelTake::RefuseCopiesForTesting(c.files);
        CBitmapImage picture;
        HoldAPicture(picture);
        const int code = LoadBounded(Act(c.lie), picture);
        EXPECT_EQ(code, KIT_ERR_NO_READER);
        EXPECT_EQ(KitFailureReason(code, dir.File(std::string(c.lie) + ".png")), KitErrorText(KIT_ERR_NO_READER));
        ASSERT_EQ(picture.GetWidth(), 5);
        EXPECT_EQ(picture.GetPixels()[0], 0x11);
    }
    const FdCount after = CountFds();
    EXPECT_EQ(after.memoryFiles, before.memoryFiles);
    EXPECT_EQ(after.others, before.others);
    // The reader started ahead for the next read keeps one.
    EXPECT_TRUE(Eventually([&] { return CountFds().sockets <= before.sockets + 1; }));
    EXPECT_TRUE(NoZombieChildren());
}

// Rows noted final before the reply serve only the buffer the reply offers at that address;
// notes of memory that cannot be read (named past the top of the address space) leave the reply.
TEST_F(ReaderDoorHostile, RowsNotedEarlyServeOnlyTheBufferTheReplyOffers)
{
    for (const bool files : {false, true}) {
        for (const char* act : {"earlyhonest", "earlyother", "earlywraps"}) {
            SCOPED_TRACE(std::string(act) + (files ? " from memory files" : ""));
            CPixelTake::RefuseCopiesForTesting(files);
            CBitmapImage picture;
            ASSERT_EQ(LoadBounded(Act(act), picture), KIT_OK);
            EXPECT_EQ(picture.GetWidth(), 2048);
            EXPECT_TRUE(HoldsOnlyFakeBytes(picture));
        }
    }
}

// A decode that fails after noting rows frees them: the reader's own answer is heard.
TEST_F(ReaderDoorHostile, RowsNotedOfABufferSinceFreedLeaveTheReadersAnswer)
{
    CBitmapImage picture;
    HoldAPicture(picture);
    EXPECT_EQ(LoadBounded(Act("earlygone"), picture), KIT_ERR_CORRUPT);
    EXPECT_EQ(picture.GetWidth(), 5);
    EXPECT_EQ(picture.GetPixels()[0], 0x11);
}

TEST_F(ReaderDoorHostile, ExtraDescriptorsAreClosedAndSealedPixelsCannotChange)
{
    const FdCount before = CountFds();
    for (const char* act : {"extrafds", "writeafter"}) {
        SCOPED_TRACE(act);
        // "writeafter" hands its pixels over in a sealed file, then tries to change them.
        CPixelTake::RefuseCopiesForTesting(std::string(act) == "writeafter");
        CBitmapImage picture;
        ASSERT_EQ(LoadBounded(Act(act), picture), KIT_OK);
        EXPECT_TRUE(HoldsOnlyFakeBytes(picture));
    }
    EXPECT_EQ(CountFds().memoryFiles, before.memoryFiles);
}

TEST_F(ReaderDoorHostile, AReaderThatCrashesFailsTheFile)
{
    CBitmapImage picture;
    EXPECT_EQ(LoadBounded(Act("crashes"), picture), KIT_ERR_CORRUPT);
}

TEST_F(ReaderDoorHostile, AReaderThatHangsUpLingersOrLeavesAChildNeverKeepsTheProgramWaiting)
{
    const struct {
        const char* act;
        int code;
    } kCases[] = {{"hangup", KIT_ERR_NO_READER}, {"lingers", KIT_OK}, {"forks", KIT_ERR_NO_READER}, {"deaf", KIT_OK}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.act);
        CBitmapImage picture;
        EXPECT_EQ(LoadBounded(Act(c.act), picture), c.code);
        if (c.code == KIT_OK && picture.GetWidth() == 16) {
            EXPECT_TRUE(HoldsOnlyFakeBytes(picture));
        }
    }
    std::ifstream note(dir.File("forks.png.child"));
    pid_t child = 0;
    if (note >> child && child > 0)
        ::kill(child, SIGKILL);
    EXPECT_TRUE(NoZombieChildren());
}

// Silent before its reply, or after the program asked for its pixels in files.
TEST_F(ReaderDoorHostile, AReaderThatNeverAnswersEndsAtTheCancel)
{
    for (const bool files : {false, true}) {
        const std::string path = Act(files ? "nofilesanswer" : "silent");
        SCOPED_TRACE(path);
        CPixelTake::RefuseCopiesForTesting(files);
        auto cancel = std::make_shared<CReadCancel>();
        CBitmapImage picture;
        auto load = std::async(std::launch::async, [&] { return LoadBounded(path, picture, cancel); });
        // Cancelled once the reader says it is waiting, answering nothing.
        EXPECT_TRUE(Eventually([&] {
            struct stat st {};
            return ::stat((path + ".waiting").c_str(), &st) == 0;
        }));
        cancel->Cancel();
        EXPECT_EQ(load.get(), KIT_ERR_CANCELLED);
    }
    EXPECT_TRUE(NoZombieChildren());
}

// The copy of a large picture stops at the cancel, and the reader (one that never takes the
// program's advice to give parts back) is ended rather than waited for.
TEST_F(ReaderDoorHostile, ACancelWhileThePixelsAreCopiedEndsTheReadAtOnce)
{
    // Straight from the memory of a reader that then hears nothing more (after its reply, or
    // after noting its rows before one), and from memory files where the system refuses that.
    const struct {
        bool refused;
        const char* act;
    } kCases[] = {{false, "deaf"}, {false, "earlysilent"}, {true, "large"}};
    for (const auto& [refused, act] : kCases) {
        SCOPED_TRACE(act);
        CPixelTake::RefuseCopiesForTesting(refused);
        auto cancel = std::make_shared<CReadCancel>();
        std::atomic<int> partsCopied{0};
        CPixelTake::AfterEachPartForTesting([&] {
            ++partsCopied;
            cancel->Cancel();
        });
        const struct Unhook {
            ~Unhook() { CPixelTake::AfterEachPartForTesting({}); }
        } unhook;
        CBitmapImage picture;
        HoldAPicture(picture);
        EXPECT_EQ(LoadBounded(Act(act), picture, cancel), KIT_ERR_CANCELLED);
        EXPECT_EQ(picture.GetWidth(), 5);
        EXPECT_EQ(picture.GetPixels()[0], 0x11);
        // 6000 x 6000 in 4 MB parts is 26 (14 of 8 MB from a file); one part at most is under
        // way on each copying thread.
        EXPECT_LE(partsCopied.load(), 8);
        EXPECT_TRUE(NoZombieChildren());
    }
}

TEST_F(ReaderDoorHostile, AReaderKilledWhileItWaitsForItsRequestIsReplaced)
{
    CReaderProcess::KeepOneAhead();  // as the program does
    CBitmapImage picture;
    ASSERT_EQ(LoadBounded(Act("honest"), picture), KIT_OK);
    // The one left is the reader started ahead for the next read. The one that read is killed
    // and reaped beside the program and may still be ending: once reaped it is looked for again.
    pid_t waiting = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!waiting && std::chrono::steady_clock::now() < deadline) {
        for (const ProcessEntry& child : Children())
            if (child.name == "(halvora-fake-re)" && child.state != 'Z' && ::kill(child.pid, SIGKILL) == 0)
                waiting = child.pid;
        std::this_thread::yield();
    }
    ASSERT_GT(waiting, 0);
    for (bool dead = false; !dead && std::chrono::steady_clock::now() < deadline;) {
        dead = true;
        for (const ProcessEntry& child : Children())
            dead = dead && !(child.pid == waiting && child.state != 'Z');
    }
    picture.Free();
    EXPECT_EQ(LoadBounded(Act("honest"), picture), KIT_OK);
    EXPECT_TRUE(HoldsOnlyFakeBytes(picture));
}

TEST_F(ReaderDoorHostile, AMissingOrForeignReaderGivesAClearError)
{
    ASSERT_EQ(::mkdir(dir.File("folder").c_str(), 0700), 0);
    WriteFileText(dir.File("not-executable"), "#!/bin/sh\n");
    WriteFileText(dir.File("no-program"), "plain text\n");
    ASSERT_EQ(::chmod(dir.File("no-program").c_str(), 0700), 0);
    const std::string path = Act("honest");
    for (const std::string& reader : {dir.File("missing"), dir.File("folder"), dir.File("not-executable"),
                                      dir.File("no-program")}) {
        SCOPED_TRACE(reader);
        CReaderDoor::SetReaderForTesting(reader);
        CBitmapImage picture;
        HoldAPicture(picture);
        EXPECT_EQ(picture.Load(path), KIT_ERR_NO_READER);
        EXPECT_EQ(KitFailureReason(KIT_ERR_NO_READER, path), "the picture reader could not start, or stopped before it finished");
        EXPECT_EQ(picture.GetWidth(), 5);
    }
    EXPECT_TRUE(NoZombieChildren());
}

// The soft limit on core files of the busy reader (one that has spent far more processor time
// than a reader's start costs); -1 when none was seen within the bound.
long BusyReaderCoreLimit()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        for (const ProcessEntry& child : Children()) {
            if (child.name != "(halvora-reader)" || child.cpuTicks < 50)
                continue;
            std::ifstream limits("/proc/" + std::to_string(child.pid) + "/limits");
            for (std::string line; std::getline(limits, line);)
                if (line.rfind("Max core file size", 0) == 0)
                    return line.find("unlimited") == 26 ? LONG_MAX : std::atol(line.c_str() + 26);
        }
        std::this_thread::yield();
    }
    return -1;
}

// A reader stopped at its limit, or fallen over on a hostile file, writes no core file (into
// the user's current folder, where the program was started) whatever the user's own setting.
TEST_F(ReaderDoorHostile, AReaderWritesNoCoreFile)
{
    CReaderDoor::SetReaderForTesting("");
    rlimit core{};
    ASSERT_EQ(::getrlimit(RLIMIT_CORE, &core), 0);
    const rlimit allowed{core.rlim_max, core.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_CORE, &allowed), 0);
    CBitmapImage source;
    ASSERT_EQ(source.Create(8, 8, 24), KIT_OK);
    ASSERT_EQ(source.Save(dir.File("a.png"), IMAGE_PNG), KIT_OK);
    CBitmapImage first;
    ASSERT_EQ(first.Load(dir.File("a.png")), KIT_OK);  // the next reader starts with the limit raised

    auto cancel = std::make_shared<CReadCancel>();
    auto read = std::async(std::launch::async, [&] {
        const CReadCancelScope scope(cancel);
        CReaderDoor::SetLimitsForTesting(600, 0);
        ReadRequest request;
        request.kind = ReadKind::kBurnCpu;
        request.name = dir.File("a.png");
        const int code = CReaderDoor::Read(request, request.name).code;
        CReaderDoor::SetLimitsForTesting(0, 0);
        return code;
    });
    const long limit = BusyReaderCoreLimit();
    cancel->Cancel();
    EXPECT_EQ(read.get(), KIT_ERR_CANCELLED);
    ::setrlimit(RLIMIT_CORE, &core);
    EXPECT_EQ(limit, 0);
}

TEST_F(ReaderDoorHostile, ManyReadsAtOnceLeaveNoDescriptorOrProcessBehind)
{
    CReaderDoor::SetReaderForTesting("");
    CBitmapImage source;
    ASSERT_EQ(source.Create(40, 30, 24), KIT_OK);
    std::memset(source.GetPixels(), 0x42, CBitmapImage::GetBufferSize(40, 30, 24));
    ASSERT_EQ(source.Save(dir.File("a.png"), IMAGE_PNG), KIT_OK);
    const FdCount before = CountFds();
    constexpr int kThreads = 16, kReadsEach = 12;
    std::vector<std::future<int>> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.push_back(std::async(std::launch::async, [&] {
            int loaded = 0;
            for (int i = 0; i < kReadsEach; ++i) {
                CBitmapImage picture;
                loaded += picture.Load(dir.File("a.png")) == KIT_OK && picture.GetPixels()[0] == 0x42;
            }
            return loaded;
        }));
    for (auto& thread : threads)
        EXPECT_EQ(thread.get(), kReadsEach);
    const FdCount after = CountFds();
    EXPECT_EQ(after.memoryFiles, before.memoryFiles);
    EXPECT_EQ(after.others, before.others);
    EXPECT_TRUE(Eventually([&] { return CountFds().sockets <= before.sockets + 1; }));
    EXPECT_TRUE(NoZombieChildren());
    // The one started ahead, at most, once the dismissed ones are torn down and reaped.
    EXPECT_TRUE(Eventually([] {
        int readers = 0;
        for (const ProcessEntry& child : Children())
            readers += child.name == "(halvora-reader)";
        return readers <= 1;
    }));
}

}  // namespace
