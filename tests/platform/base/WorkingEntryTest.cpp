// Working entries as outside input: names in records read back as written, forged records
// touch nothing, folders a killed save stranded go with the next save, and a file system
// without locks does not stop a save.

#include "platform/base/WorkingEntry.h"

#include "platform/base/SafeFileWriter.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
std::string Text(const std::string& path)
{
    const auto bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

std::string LongName()
{
    std::string name;
    for (int i = 0; i < 200; ++i)
        name += char('a' + i % 26);
    return name;
}
}  // namespace

TEST(WorkingEntry, EveryNameReadsBackAsWritten)
{
    for (const std::string& name : {std::string("S"), std::string("My Set"), std::string("\xc3\xa9t\xc3\xa9 2026"),
                                    std::string("-x"), std::string("tab\there"), std::string("50%off"),
                                    std::string("%41"), LongName()}) {
        SCOPED_TRACE(name);
        const std::string field = EncodeRecordField(name);
        EXPECT_EQ(field.find_first_of(" \t\n"), std::string::npos);
        std::string decoded;
        ASSERT_TRUE(DecodeRecordField(field, decoded));
        EXPECT_EQ(decoded, name);
    }
}

// Only what the encoder writes decodes: one spelling for each name.
TEST(WorkingEntry, FieldsNoEncoderWritesAreRefused)
{
    for (const std::string field : {std::string(""), std::string("%4"), std::string("%zz"), std::string("%41"),
                                    std::string("%2f"), std::string("a b"), std::string("\xc3\xa9"), std::string("%00"),
                                    std::string("a\0b", 3), std::string("\0", 1)}) {
        std::string name;
        EXPECT_FALSE(DecodeRecordField(field, name)) << field;
    }
}

namespace {
// As a folder nobody has changed for longer than its maker takes.
void MakeOld(const std::string& path)
{
    const struct timeval old[2] = {{1000000, 0}, {1000000, 0}};
    ASSERT_EQ(::utimes(path.c_str(), old), 0);
}

class WorkingEntryFolderTest : public ::testing::Test {
protected:
    void TearDown() override { SetFileLockErrorForTests(0); }

    // A forged entry: a folder of our name with the given record text.
    std::string Forge(const std::string& name, const std::string& recordLines)
    {
        const std::string entry = m_dir.File(name);
        std::filesystem::create_directories(entry);
        WriteFileText(entry + "/lock", "");
        WriteFileText(entry + "/record", "halvora working entry 2\nkind save\n" + recordLines + "end\n");
        return entry;
    }

    TempDir m_dir;
    TempDir m_elsewhere;
};
}  // namespace

// An unpacked archive's entry with a link out of it, or names that leave it: saves into the
// folder go on and nothing outside the entry is touched.
TEST_F(WorkingEntryFolderTest, AForgedRecordTouchesNothing)
{
    WriteFileText(m_elsewhere.File("taxes.ods"), "the user's");
    const std::string outside = m_elsewhere.File("taxes.ods");
    const struct {
        const char* name;
        std::string lines;
    } cases[] = {
        {"link", "file d/taxes.ods\n"},
        {"absolute", "file " + EncodeRecordField(outside) + "\n"},
        {"dots", "file ../../" + EncodeRecordField(outside.substr(1)) + "\n"},
        {"another name", "file taxes.ods\n"},
        {"two files", "file data\nfile d/taxes.ods\n"},
        {"a folder", "folder d\n"},
        {"raw record", "file d/taxes.ods\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string entry = Forge(".halvora-work-a1b2c3", c.lines);
        if (std::string(c.name) == "raw record")
            WriteFileText(entry + "/record", "halvora working entry\nkind save\n" + c.lines + "end\n");
        ASSERT_EQ(::symlink(m_elsewhere.Path().c_str(), (entry + "/d").c_str()), 0);
        WriteFileText(entry + "/taxes.ods", "in the entry");
        ASSERT_TRUE(WriteFileSafely(m_dir.File("scene.jpg"), "jpeg", 4));
        EXPECT_EQ(Text(outside), "the user's");
        EXPECT_EQ(Text(entry + "/taxes.ods"), "in the entry");
        EXPECT_EQ(Text(m_dir.File("scene.jpg")), "jpeg");
        std::filesystem::remove_all(entry);
    }
}

// A save killed before its first whole record leaves its folder with at most its lock and a
// draft; the next save into the folder removes it unless a program still holds its lock.
TEST_F(WorkingEntryFolderTest, AFolderAKilledSaveStrandedGoesWithTheNextSave)
{
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> files;
    } cases[] = {
        {"empty", {}},
        {"a lock", {{"lock", ""}}},
        {"an empty draft", {{"lock", ""}, {"record.new", ""}}},
        {"half a draft", {{"lock", ""}, {"record.new", "halvora working entry 2\nkind sa"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stranded = m_dir.File(".halvora-work-000001");
        const std::string held = m_dir.File(".halvora-work-000002");
        for (const std::string& entry : {stranded, held}) {
            ASSERT_EQ(::mkdir(entry.c_str(), 0700), 0);
            WriteFileText(entry + "/lock", "");
            for (const auto& [name, text] : c.files)
                WriteFileText(entry + "/" + name, text);
        }
        if (c.files.empty())
            ::unlink((stranded + "/lock").c_str());
        for (const std::string& entry : {stranded, held})
            MakeOld(entry);
        const int holder = ::open((held + "/lock").c_str(), O_RDWR);
        ASSERT_EQ(::flock(holder, LOCK_EX), 0);
        ASSERT_TRUE(WriteFileSafely(m_dir.File("a.txt"), "a", 1));
        EXPECT_FALSE(std::filesystem::exists(stranded));
        EXPECT_TRUE(std::filesystem::exists(held + "/lock"));
        ::close(holder);
        ASSERT_TRUE(WriteFileSafely(m_dir.File("a.txt"), "a", 1));
        EXPECT_FALSE(std::filesystem::exists(held));
        EXPECT_EQ(m_dir.EntryCount(), 1);
    }
}

// Without locks nothing tells a killed save's folder from one another program is making now,
// so a save leaves it.
TEST_F(WorkingEntryFolderTest, WithoutLocksAFolderBeingMadeIsLeft)
{
    const std::string making = m_dir.File(".halvora-work-000001");
    ASSERT_EQ(::mkdir(making.c_str(), 0700), 0);
    WriteFileText(making + "/lock", "");
    WriteFileText(making + "/record.new", "halvora working entry 2\nkind sa");
    SetFileLockErrorForTests(ENOLCK);
    ASSERT_TRUE(WriteFileSafely(m_dir.File("a.txt"), "a", 1));
    EXPECT_EQ(Text(making + "/record.new"), "halvora working entry 2\nkind sa");
}

// A folder of our name holding anything else is the user's, whatever it holds.
TEST_F(WorkingEntryFolderTest, AFolderWithAnythingElseIsKept)
{
    const std::string entry = m_dir.File(".halvora-work-000003");
    ASSERT_EQ(::mkdir(entry.c_str(), 0700), 0);
    WriteFileText(entry + "/lock", "");
    WriteFileText(entry + "/photo.jpg", "the user's");
    ASSERT_TRUE(WriteFileSafely(m_dir.File("a.txt"), "a", 1));
    EXPECT_EQ(Text(entry + "/photo.jpg"), "the user's");
}

// Where the file system keeps no locks, or refuses one outright, a save goes ahead alone; the
// rename keeps it safe.
TEST_F(WorkingEntryFolderTest, AFileSystemWithoutLocksStillSaves)
{
    WriteFileText(m_dir.File("a.txt"), "old");
    for (const int error : {ENOLCK, EOPNOTSUPP, EBADF, EINVAL}) {
        SetFileLockErrorForTests(error);
        ASSERT_TRUE(WriteFileSafely(m_dir.File("a.txt"), "new", 3));
        EXPECT_EQ(Text(m_dir.File("a.txt")), "new");
        EXPECT_EQ(m_dir.EntryCount(), 1);
    }
}

// A folder of our name with nothing in it yet, or only a lock nobody holds, may be another
// program's entry between its making and its lock: a save leaves it while it is new.
TEST_F(WorkingEntryFolderTest, AFolderBeingMadeIsLeftToItsMaker)
{
    const std::string making = m_dir.File(".halvora-work-000004");
    const std::string locked = m_dir.File(".halvora-work-000005");
    ASSERT_EQ(::mkdir(making.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(locked.c_str(), 0700), 0);
    WriteFileText(locked + "/lock", "");
    ASSERT_TRUE(WriteFileSafely(m_dir.File("a.txt"), "a", 1));
    EXPECT_TRUE(std::filesystem::exists(making));
    EXPECT_TRUE(std::filesystem::exists(locked + "/lock"));
}

namespace {
// Every record: the check accepts whatever it is given, so only the shared containment keeps
// the removal inside the entry.
bool AcceptsAnything(const RecordLines&) { return true; }
}  // namespace

// Names that leave the entry, through "..", a link or a byte 0, given to the shared removal by a
// kind that checks nothing: the victim outside the entry and beside it stays.
TEST_F(WorkingEntryFolderTest, TheSharedRemovalStaysInsideWhateverTheKindAccepts)
{
    const std::string beside = m_dir.File("victim");
    const std::string outside = m_elsewhere.File("victim");
    const struct {
        const char* name;
        std::string lines;
    } cases[] = {
        {"dots", "file ../victim\n"},
        {"dots below", "file sub/../../victim\n"},
        {"dots to a folder", "folder ../keep\n"},
        {"absolute", "file " + EncodeRecordField(outside) + "\n"},
        {"a link", "file d/victim\n"},
        {"a link as a folder", "folder d\n"},
        {"a byte 0", std::string("file in\0/../../victim\n", 23)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileText(beside, "beside");
        WriteFileText(outside, "outside");
        std::filesystem::create_directories(m_dir.File("keep"));
        const std::string entry = m_dir.File(".halvora-work-a1b2c3");
        std::filesystem::create_directories(entry + "/sub");
        WriteFileText(entry + "/lock", "");
        WriteFileText(entry + "/in", "in");
        WriteFileText(entry + "/record", "halvora working entry 2\nkind probe\n" + c.lines + "end\n");
        ASSERT_EQ(::symlink(m_elsewhere.Path().c_str(), (entry + "/d").c_str()), 0);
        AbandonedEntries found = AbandonedWorkingEntries(m_dir.Path(), "probe", AcceptsAnything, false);
        for (CWorkingEntry& taken : found.entries)
            taken.Remove();
        EXPECT_EQ(Text(beside), "beside");
        EXPECT_EQ(Text(outside), "outside");
        EXPECT_TRUE(std::filesystem::is_directory(m_dir.File("keep")));
        std::filesystem::remove_all(entry);
    }
}

namespace {
// A save's entry with its temporary written, as a save has it while it writes.
void MakeSaveEntry(CWorkingEntry& entry, const std::string& folder)
{
    ASSERT_TRUE(entry.Create(folder, "save", {WorkingFileLine("data")}));
    const int fd = ::openat(entry.Fd(), "data", O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
}
}  // namespace

// Another save's clean-up at each step of making an entry, the folder looking long left alone,
// or a clean-up that took the lock file away and stalled before the folder: the entry is made
// all the same, under the entry's name, and a clean-up after that passes it by.
TEST_F(WorkingEntryFolderTest, AnEntryBeingMadeIsNeverTakenByAnotherSavesCleanUp)
{
    const std::function<void(const std::string&)> cleanUp = [this](const std::string& making) {
        MakeOld(making);
        RemoveAbandonedSaves(m_dir.Path());
    };
    const std::function<void(const std::string&)> stalledCleanUp = [](const std::string& making) {
        ::unlink((making + "/lock").c_str());
    };
    const struct {
        int step;
        const std::function<void(const std::string&)>& interfere;
    } cases[] = {{0, cleanUp}, {1, cleanUp}, {2, cleanUp}, {3, cleanUp}, {1, stalledCleanUp}, {2, stalledCleanUp}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        bool interfered = false;
        SetWorkingEntryMakingHookForTests([&](const std::string& making, int step) {
            if (step == c.step && !interfered) {
                interfered = true;
                c.interfere(making);
            }
        });
        CWorkingEntry entry;
        MakeSaveEntry(entry, m_dir.Path());
        SetWorkingEntryMakingHookForTests({});
        EXPECT_TRUE(interfered);
        EXPECT_TRUE(std::filesystem::path(entry.Path()).filename().string().starts_with(".halvora-work-"));
        RemoveAbandonedSaves(m_dir.Path());
        EXPECT_TRUE(std::filesystem::exists(entry.File("data")));
        EXPECT_TRUE(std::filesystem::exists(entry.File("lock")));
        EXPECT_EQ(m_dir.EntryCount(), 1);
        ASSERT_TRUE(entry.Remove());
        EXPECT_EQ(m_dir.EntryCount(), 0);
    }
}

// A save killed while making its entry leaves a making folder (at most its lock and its record);
// the next save removes it once nobody holds its lock, and leaves it while its lock is held.
TEST_F(WorkingEntryFolderTest, AMakingFolderAKilledSaveLeftGoesWithTheNextSave)
{
    const std::string killed = m_dir.File(".halvora-making-000001");
    const std::string held = m_dir.File(".halvora-making-000002");
    for (const std::string& making : {killed, held}) {
        ASSERT_EQ(::mkdir(making.c_str(), 0700), 0);
        WriteFileText(making + "/lock", "");
        WriteFileText(making + "/record", "halvora working entry 2\nkind save\nfile data\nend\n");
        MakeOld(making);
    }
    const int holder = ::open((held + "/lock").c_str(), O_RDWR);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    ASSERT_TRUE(WriteFileSafely(m_dir.File("a.txt"), "a", 1));
    EXPECT_FALSE(std::filesystem::exists(killed));
    EXPECT_TRUE(std::filesystem::exists(held + "/record"));
    ::close(holder);
    ASSERT_TRUE(WriteFileSafely(m_dir.File("a.txt"), "a", 1));
    EXPECT_EQ(m_dir.EntryCount(), 1);
}

// Saves in parallel into one folder, each cleaning up before it saves: every one goes through
// and nothing is left beside the files saved.
TEST_F(WorkingEntryFolderTest, ParallelSavesIntoOneFolderAllGoThrough)
{
    constexpr int kThreads = 4, kSaves = 150;
    std::vector<int> failed(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            const std::string file = m_dir.File("file" + std::to_string(t) + ".txt");
            for (int i = 0; i < kSaves; ++i)
                failed[std::size_t(t)] += WriteFileSafely(file, "abc", 3) ? 0 : 1;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failed, std::vector<int>(kThreads, 0));
    EXPECT_EQ(m_dir.EntryCount(), kThreads);
}

// An unpacked archive's making folder, long unchanged, whose lock, record or draft is a link to
// a file outside, or which is itself a link: a save goes on and the file outside stays.
TEST_F(WorkingEntryFolderTest, AForgedMakingFolderTouchesNothingOutside)
{
    const std::string outside = m_elsewhere.File("taxes.ods");
    for (const char* linked : {"lock", "record", "record.new", ""}) {
        SCOPED_TRACE(linked);
        WriteFileText(outside, "the user's");
        const std::string making = m_dir.File(".halvora-making-a1b2c3");
        if (*linked) {
            ASSERT_EQ(::mkdir(making.c_str(), 0700), 0);
            ASSERT_EQ(::symlink(outside.c_str(), (making + "/" + linked).c_str()), 0);
            MakeOld(making);
        } else {
            ASSERT_EQ(::symlink(m_elsewhere.Path().c_str(), making.c_str()), 0);
        }
        ASSERT_TRUE(WriteFileSafely(m_dir.File("scene.jpg"), "jpeg", 4));
        EXPECT_EQ(Text(outside), "the user's");
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(*linked ? making + "/" + linked : making)));
        std::filesystem::remove_all(making);
    }
}
