#include <gtest/gtest.h>

#include <sys/stat.h>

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

TEST(SizeLimits, RejectsEmptyAndOversizedPictures)
{
    EXPECT_EQ(std::size_t(12), CheckedPixelCount(3, 4).value());
    EXPECT_FALSE(CheckedPixelCount(0, 4));
    EXPECT_FALSE(CheckedPixelCount(-1, 4));
    EXPECT_FALSE(CheckedPixelCount(65536, 1));
    EXPECT_TRUE(CheckedPixelCount(65535, 8192));
    EXPECT_FALSE(CheckedPixelCount(65535, 8193));
}
