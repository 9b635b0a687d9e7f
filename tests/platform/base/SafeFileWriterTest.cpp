#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "TempDir.h"
#include "platform/base/SafeFileWriter.h"
#include "platform/base/SizeLimits.h"

namespace {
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
    EXPECT_EQ("old", Text(path));
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ("new", Text(path));
    struct stat st {};
    ASSERT_EQ(0, ::stat(path.c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 0777);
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
    EXPECT_FALSE(writer.Commit());
}

TEST(SafeFileWriter, OpeningRemovesOnlyOurOwnStaleTemporaries)
{
    TempDir dir;
    const auto make = [&dir](const std::string& name, long ageSeconds) {
        WriteFileText(dir.File(name), "x");
        struct timeval times[2] {};
        ::gettimeofday(&times[0], nullptr);
        times[0].tv_sec -= ageSeconds;
        times[1] = times[0];
        ::utimes(dir.File(name).c_str(), times);
    };
    make(".halvora-save-a1B2c3", 3600);   // left by a killed save: removed
    make(".halvora-save-d4E5f6", 5);      // a save that may still be running: kept
    make(".halvora-save-long-name", 3600);  // not our naming: kept
    make("holiday.hdr", 3600);
    ::mkdir(dir.File(".halvora-save-g7H8i9").c_str(), 0700);  // not a file: kept
    CSafeFileWriter writer;
    ASSERT_TRUE(writer.Open(dir.File("out.txt")));
    writer.Abandon();
    EXPECT_NE(::access(dir.File(".halvora-save-a1B2c3").c_str(), F_OK), 0);
    EXPECT_EQ(::access(dir.File(".halvora-save-d4E5f6").c_str(), F_OK), 0);
    EXPECT_EQ(::access(dir.File(".halvora-save-long-name").c_str(), F_OK), 0);
    EXPECT_EQ(::access(dir.File("holiday.hdr").c_str(), F_OK), 0);
    EXPECT_EQ(::access(dir.File(".halvora-save-g7H8i9").c_str(), F_OK), 0);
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
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ::symlink("loop", dir.File("loop").c_str());
    EXPECT_FALSE(writer.Open(dir.File("loop")));
}

TEST(SizeLimits, RejectsEmptyAndOversizedPictures)
{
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
        EXPECT_FALSE(writer.Open(dir.File(name), LinkRule::kRefuse)) << name;
        EXPECT_FALSE(WriteFileSafely(dir.File(name), "new", 3, LinkRule::kRefuse)) << name;
    }
    EXPECT_EQ("keep", Text(elsewhere.File("victim")));
    EXPECT_EQ(1, elsewhere.EntryCount());
    struct stat st {};
    ASSERT_EQ(0, ::lstat(dir.File("link").c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    WriteFileText(dir.File("plain"), "old");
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
    EXPECT_TRUE(IsWriteProtected(path));
    EXPECT_FALSE(IsWriteProtected(dir.File("missing")));
    EXPECT_FALSE(WriteFileSafely(path, "new", 3, LinkRule::kRefuse));
    EXPECT_FALSE(WriteFileSafely(path, "new", 3, LinkRule::kFollow));
    EXPECT_FALSE(WriteFileSafely(dir.File("to-locked"), "new", 3, LinkRule::kFollow));
    EXPECT_EQ("keep", Text(path));
    EXPECT_EQ(2, dir.EntryCount());
}
