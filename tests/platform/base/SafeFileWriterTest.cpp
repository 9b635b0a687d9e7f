/*
 * Checks that CSafeFileWriter leaves the target untouched until Commit, then replaces it while
 * keeping its permission bits, and leaves nothing behind when abandoned or when Open fails.
 * Further tests cover clean-up on Open: what a killed writer left is removed, while a running
 * writer's temporary and the user's look-alike entries stay. They also cover following symlink
 * chains, and refusing links and non-files under LinkRule::kRefuse. Write-protected targets are
 * refused under both rules. TempDir supplies throwaway folders, and its EntryCount shows whether a
 * temporary survived. A last test checks the edges of CheckedPixelCount.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TempDir.h"
#include "platform/base/SafeFileWriter.h"
#include "platform/base/SizeLimits.h"

namespace {
// Reads the whole file as bytes and returns them as a string, so contents compare as text.
std::string Text(const std::string& path)
{
    const auto bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}
}  // namespace

TEST(SafeFileWriter, CommitReplacesTheTargetAndKeepsItsPermissions)
{
    TempDir dir;
    const std::string path = dir.File("out.txt");
    WriteFileText(path, "old");
    ::chmod(path.c_str(), 0640);
    CSafeFileWriter writer;
    ASSERT_TRUE(writer.Open(path));
    ASSERT_TRUE(writer.Write("new", 3));
    // Write has not touched the target yet, so the new bytes must sit somewhere else until Commit.
    EXPECT_EQ("old", Text(path));
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ("new", Text(path));
    struct stat st {};
    ASSERT_EQ(0, ::stat(path.c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 0777);
    // One entry means the temporary became the target rather than staying beside it.
    EXPECT_EQ(1, dir.EntryCount());
}

TEST(SafeFileWriter, AbandonedWriteLeavesTheOldFileAndNoTemporary)
{
    TempDir dir;
    const std::string path = dir.File("out.txt");
    WriteFileText(path, "old");
    {
        CSafeFileWriter writer;
        ASSERT_TRUE(writer.Open(path));
        writer.Write("partial", 7);
    }
    EXPECT_EQ("old", Text(path));
    EXPECT_EQ(1, dir.EntryCount());
}

TEST(SafeFileWriter, CannotOpenInAMissingFolder)
{
    TempDir dir;
    CSafeFileWriter writer;
    EXPECT_FALSE(writer.Open(dir.File("missing/out.txt")));
    EXPECT_FALSE(writer.Open(""));
    // Both Opens failed, so there is nothing to commit and Commit returns false.
    EXPECT_FALSE(writer.Commit());
}

// What a killed save left goes with the next save into its folder; a save still writing and
// anything of the user's (whatever its name or age) stay.
TEST(SafeFileWriter, OpeningRemovesOnlyWhatAKilledSaveOfOursLeft)
{
    TempDir dir;
    // Sets access and modification times an hour back, so the user's entries are old and their age
    // alone cannot be what saves them.
    const auto makeOld = [](const std::string& path) {
        struct timeval times[2] {};
        ::gettimeofday(&times[0], nullptr);
        times[0].tv_sec -= 3600;
        times[1] = times[0];
        ::utimes(path.c_str(), times);
    };
    // A file and two folders whose names look like the writer's own, the folders even holding a
    // "lock", must all survive the clean-up.
    WriteFileText(dir.File(".halvora-save-abcdef"), "the user's");
    makeOld(dir.File(".halvora-save-abcdef"));
    for (const char* folder : {".halvora-work-abcdef", ".halvora-set-backup"}) {
        ::mkdir(dir.File(folder).c_str(), 0700);
        WriteFileText(dir.File(folder) + "/data", "the user's");
        WriteFileText(dir.File(folder) + "/lock", "");
        makeOld(dir.File(folder));
    }
    // The child opens and writes, then calls _exit, which skips destructors, so its temporary
    // stays as a killed save's would.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CSafeFileWriter killed;
        killed.Open(dir.File("a.txt"));
        killed.Write("half", 4);
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    // The user's three entries plus the killed save's temporary.
    ASSERT_EQ(dir.EntryCount(), 4);
    CSafeFileWriter running;
    ASSERT_TRUE(running.Open(dir.File("b.txt")));
    ASSERT_EQ(dir.EntryCount(), 4);  // the killed save's entry went, the running one came
    // A second save while b.txt is still open must leave b's temporary alone.
    ASSERT_TRUE(WriteFileSafely(dir.File("c.txt"), "c", 1));
    ASSERT_TRUE(running.Write("b", 1) && running.Commit());
    // 10 is the length of "the user's", so the content is intact.
    EXPECT_EQ(ReadFileBytes(dir.File(".halvora-save-abcdef")).size(), 10u);
    for (const char* folder : {".halvora-work-abcdef", ".halvora-set-backup"})
        EXPECT_EQ(ReadFileBytes(dir.File(folder) + "/data").size(), 10u) << folder;
    EXPECT_EQ(dir.EntryCount(), 5);  // the user's three, b.txt and c.txt
}

TEST(SafeFileWriter, AChainOfSymlinksIsFollowedToItsEndEvenWhenThatIsMissing)
{
    TempDir dir;
    ::symlink("second", dir.File("first").c_str());
    ::symlink("missing.txt", dir.File("second").c_str());
    CSafeFileWriter writer;
    ASSERT_TRUE(writer.Open(dir.File("first")));
    ASSERT_TRUE(writer.Write("new", 3));
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ("new", Text(dir.File("missing.txt")));
    struct stat st {};
    ASSERT_EQ(0, ::lstat(dir.File("first").c_str(), &st));
    // Commit wrote at the end of the chain and left the link itself in place.
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ::symlink("loop", dir.File("loop").c_str());
    EXPECT_FALSE(writer.Open(dir.File("loop")));
}

TEST(SizeLimits, RejectsEmptyAndOversizedPictures)
{
    // 65535 x 8192 = 536,862,720 is accepted and 65535 x 8193 = 536,928,255 is not, yet a width of
    // 65536 is refused even at height 1.
    EXPECT_EQ(std::size_t(12), CheckedPixelCount(3, 4).value());
    EXPECT_FALSE(CheckedPixelCount(0, 4));
    EXPECT_FALSE(CheckedPixelCount(-1, 4));
    EXPECT_FALSE(CheckedPixelCount(65536, 1));
    EXPECT_TRUE(CheckedPixelCount(65535, 8192));
    EXPECT_FALSE(CheckedPixelCount(65535, 8193));
}

TEST(SafeFileWriter, AFileOfOurOwnNeverGoesThroughALinkNorOverWhatIsNotAFile)
{
    TempDir dir, elsewhere;
    WriteFileText(elsewhere.File("victim"), "keep");
    ::symlink(elsewhere.File("victim").c_str(), dir.File("link").c_str());
    ::symlink(elsewhere.File("missing").c_str(), dir.File("dangling").c_str());
    ::mkfifo(dir.File("fifo").c_str(), 0600);
    ::mkdir(dir.File("folder").c_str(), 0700);
    for (const char* name : {"link", "dangling", "fifo", "folder"}) {
        CSafeFileWriter writer;
        // Under kRefuse, a live link, a dangling link, a fifo and a folder are each refused by
        // both Open and WriteFileSafely.
        EXPECT_FALSE(writer.Open(dir.File(name), LinkRule::kRefuse)) << name;
        EXPECT_FALSE(WriteFileSafely(dir.File(name), "new", 3, LinkRule::kRefuse)) << name;
    }
    EXPECT_EQ("keep", Text(elsewhere.File("victim")));
    // Nothing was created through the dangling link either.
    EXPECT_EQ(1, elsewhere.EntryCount());
    struct stat st {};
    ASSERT_EQ(0, ::lstat(dir.File("link").c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    WriteFileText(dir.File("plain"), "old");
    // A plain file, or a name not yet present, is still written under kRefuse.
    EXPECT_TRUE(WriteFileSafely(dir.File("plain"), "new", 3, LinkRule::kRefuse));
    EXPECT_TRUE(WriteFileSafely(dir.File("fresh"), "new", 3, LinkRule::kRefuse));
    EXPECT_EQ("new", Text(dir.File("plain")));
    EXPECT_EQ("new", Text(dir.File("fresh")));
    // A name the user chose still goes through its link.
    EXPECT_TRUE(WriteFileSafely(dir.File("link"), "chosen", 6, LinkRule::kFollow));
    EXPECT_EQ("chosen", Text(elsewhere.File("victim")));
}

// By the permission bits as well as by access(): the superuser is refused too.
TEST(SafeFileWriter, AWriteProtectedTargetIsRefusedUnderEitherRule)
{
    TempDir dir;
    const std::string path = dir.File("locked.txt");
    WriteFileText(path, "keep");
    ::chmod(path.c_str(), 0444);
    ::symlink("locked.txt", dir.File("to-locked").c_str());
    // The check is false for a name that does not exist, since there is nothing to protect.
    EXPECT_TRUE(IsWriteProtected(path));
    EXPECT_FALSE(IsWriteProtected(dir.File("missing")));
    EXPECT_FALSE(WriteFileSafely(path, "new", 3, LinkRule::kRefuse));
    EXPECT_FALSE(WriteFileSafely(path, "new", 3, LinkRule::kFollow));
    // Following the link reaches the 0444 file, which is refused as if named directly.
    EXPECT_FALSE(WriteFileSafely(dir.File("to-locked"), "new", 3, LinkRule::kFollow));
    EXPECT_EQ("keep", Text(path));
    // The file and its link only: no refused attempt left a temporary.
    EXPECT_EQ(2, dir.EntryCount());
}
