// The one file lock: held, busy only for "would block", alone where the file system keeps no
// locks, and every refusal names the lock file with its reason.

#include "platform/base/FileLock.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
class FileLockTest : public ::testing::Test {
protected:
    // TryTake works relative to this open folder.
    void SetUp() override { m_fd = ::open(m_dir.Path().c_str(), O_RDONLY | O_DIRECTORY); }
    void TearDown() override
    {
        // Clears the injected error so that the next test sees the system's real answers.
        SetFileLockErrorForTests(0);
        ::close(m_fd);
    }

    // Take passes the bare name for the call and the full path for messages; the full path is what
    // a refusal reports.
    CFileLock::State Take(CFileLock& lock) { return lock.TryTake(m_fd, "lock", m_dir.File("lock"), true); }

    TempDir m_dir;
    int m_fd = -1;
};
}  // namespace

TEST_F(FileLockTest, ASecondHolderIsBusyUntilTheFirstLetsGo)
{
    CFileLock first, second;
    ASSERT_EQ(Take(first), CFileLock::State::kHeld);
    EXPECT_EQ(Take(second), CFileLock::State::kBusy);
    EXPECT_FALSE(second.MayAct());
    EXPECT_TRUE(IsLockBusy(second.Failure()));
    EXPECT_EQ(second.Failure().path, m_dir.File("lock"));
    // Once the first holder lets go, the same second object takes the lock through TryAgain, with
    // no new arguments.
    first.Release();
    EXPECT_EQ(second.TryAgain(), CFileLock::State::kHeld);
}

// A lock file this user may only read is still locked (opened for reading).
TEST_F(FileLockTest, AReadOnlyLockFileIsStillLocked)
{
    // Mode 0444 makes the file readable only, so taking the lock must not need write access.
    WriteFileText(m_dir.File("lock"), "");
    ASSERT_EQ(::chmod(m_dir.File("lock").c_str(), 0444), 0);
    CFileLock lock;
    EXPECT_EQ(Take(lock), CFileLock::State::kHeld);
}

TEST_F(FileLockTest, WhatTheSystemAnswersDecidesWhetherTheCallerMayAct)
{
    const struct {
        int error;
        CFileLock::State state;
        bool mayAct;
    } cases[] = {
        {ENOLCK, CFileLock::State::kAlone, true},
        {EOPNOTSUPP, CFileLock::State::kAlone, true},
        {EWOULDBLOCK, CFileLock::State::kBusy, false},
        {EBADF, CFileLock::State::kNone, false},
        {EINVAL, CFileLock::State::kNone, false},
    };
    // SetFileLockErrorForTests makes the lock call fail with the given errno. ENOLCK and
    // EOPNOTSUPP mean the file system keeps no locks, so the caller goes ahead alone. EWOULDBLOCK
    // means another holder has it. Any other errno gives kNone and forbids acting.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        SetFileLockErrorForTests(c.error);
        CFileLock lock;
        EXPECT_EQ(Take(lock), c.state);
        EXPECT_EQ(lock.MayAct(), c.mayAct);
        // Only a refusal keeps the lock path and the errno.
        if (!c.mayAct) {
            EXPECT_EQ(lock.Failure().path, m_dir.File("lock"));
            EXPECT_EQ(lock.Failure().error, c.error);
        }
    }
}

TEST_F(FileLockTest, ALinkOrAFolderAtTheLocksNameIsRefusedAndNamed)
{
    TempDir elsewhere;
    WriteFileText(elsewhere.File("target"), "keep");
    ASSERT_EQ(::symlink(elsewhere.File("target").c_str(), m_dir.File("lock").c_str()), 0);
    CFileLock lock;
    EXPECT_EQ(Take(lock), CFileLock::State::kNone);
    EXPECT_EQ(DescribeFileFailure(lock.Failure()), m_dir.File("lock") + ": it is a link, not a regular file");
    // The target still holds its four bytes, so the link was neither followed nor truncated.
    EXPECT_EQ(ReadFileBytes(elsewhere.File("target")).size(), 4u);

    ASSERT_EQ(::unlink(m_dir.File("lock").c_str()), 0);
    ASSERT_EQ(::mkdir(m_dir.File("lock").c_str(), 0700), 0);
    // The same lock object is reused after its refusal and is refused again, now for a folder.
    EXPECT_EQ(Take(lock), CFileLock::State::kNone);
    EXPECT_EQ(DescribeFileFailure(lock.Failure()), m_dir.File("lock") + ": it is not a regular file");
}
