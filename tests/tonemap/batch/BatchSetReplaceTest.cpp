// Replacing a batch set: the old set whole or the new one whole after any failure or kill at
// any step, refusals that name the blocking file, and a stage a live program holds left alone.

#include "tonemap/batch/BatchSetReplace.h"

#include "platform/base/SafeFileWriter.h"
#include "tonemap/batch/BatchFolder.h"
#include "tonemap/batch/BatchSetFile.h"

#include "BatchFixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Before the old items and source move, the new source comes in, the set file takes over,
// and then the stage goes: five steps that can fail, and one announced after the take-over.
constexpr int kStepsBeforeTakeOver = 5;

class BatchSetReplaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteSet("S.batch", "old source");
        WriteFileText(m_dir.File("S.krv"), "old krv");
        WriteFileText(m_dir.File("S.bc1"), "old item 1");
        WriteFileText(m_dir.File("S.bc2"), "old item 2");
        WriteFileText(m_dir.File("T.bc1"), "other set's item");
        WriteFileText(m_dir.File("S_1.jpg"), "an output");
        m_oldSet = ReadFileBytes(m_dir.File("S.batch"));
    }

    void WriteSet(const std::string& name, const std::string& storedPath) const
    {
        BatchSetRecord record;
        record.storedPath = storedPath;
        ASSERT_TRUE(WriteBatchSetFile(m_dir.File(name), record));
    }

    // The new set as WriteBatchSet writes it: the source first, then the set file.
    static bool WriteNewSet(const std::string& setFile, const std::string& krvBytes)
    {
        BatchSetRecord record;
        record.storedPath = "new source";
        const std::string krv = BatchKrvPath(BatchSetPathOf(setFile));
        return WriteFileSafely(krv, krvBytes.data(), krvBytes.size(), LinkRule::kRefuse) &&
               WriteBatchSetFile(setFile, record);
    }

    bool Replace(FileFailure& failure, const BatchReplaceStepHook& hook = {}, std::string krvBytes = "new krv")
    {
        const auto write = [&krvBytes](const std::string& setFile, const std::string&) {
            return WriteNewSet(setFile, krvBytes);
        };
        return ReplaceBatchSet(m_dir.File("S"), write, failure, hook);
    }

    std::string Text(const std::string& name) const
    {
        const auto bytes = ReadFileBytes(m_dir.File(name));
        return std::string(bytes.begin(), bytes.end());
    }

    void ExpectOldSetWhole() const
    {
        EXPECT_EQ(ReadFileBytes(m_dir.File("S.batch")), m_oldSet);
        EXPECT_EQ(Text("S.krv"), "old krv");
        EXPECT_EQ(Text("S.bc1"), "old item 1");
        EXPECT_EQ(Text("S.bc2"), "old item 2");
        EXPECT_EQ(FolderNames(m_dir),
                  (std::vector<std::string>{"S.batch", "S.bc1", "S.bc2", "S.krv", "S_1.jpg", "T.bc1"}));
    }

    void ExpectNewSetWhole() const
    {
        BatchSetRecord record;
        std::string reason;
        ASSERT_TRUE(ReadBatchSetFile(m_dir.File("S.batch"), record, reason)) << reason;
        EXPECT_EQ(record.storedPath, "new source");
        EXPECT_EQ(Text("S.krv"), "new krv");
        EXPECT_EQ(FolderNames(m_dir), (std::vector<std::string>{"S.batch", "S.krv", "S_1.jpg", "T.bc1"}));
    }

    // Runs the replacement in a child that dies at once when the hook reaches step `dieAt`
    // (-1: while the new set is being written).
    void ReplaceAndDieAt(int dieAt)
    {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FileFailure failure;
            const auto write = [dieAt](const std::string& setFile, const std::string&) {
                if (dieAt < 0) {
                    WriteNewSet(setFile, "new krv");
                    ::_exit(0);
                }
                return WriteNewSet(setFile, "new krv");
            };
            const auto hook = [dieAt](int step) {
                if (step == dieAt)
                    ::_exit(0);
                return true;
            };
            ReplaceBatchSet(m_dir.File("S"), write, failure, hook);
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child did not die at step " << dieAt;
    }

    TempDir m_dir;
    std::vector<std::uint8_t> m_oldSet;
};
}  // namespace

TEST_F(BatchSetReplaceTest, TheNewSetTakesThePlaceOfTheOldWithNoneOfItsItems)
{
    FileFailure failure;
    ASSERT_TRUE(Replace(failure));
    ExpectNewSetWhole();
}

TEST_F(BatchSetReplaceTest, AFailureAtAnyStepLeavesTheOldSetWhole)
{
    for (int failAt = 0; failAt < kStepsBeforeTakeOver; ++failAt) {
        SCOPED_TRACE(failAt);
        FileFailure failure;
        EXPECT_FALSE(Replace(failure, [failAt](int step) { return step != failAt; }));
        EXPECT_NE(failure.problem, FileProblem::kNone);
        ExpectOldSetWhole();
    }
    FileFailure failure;
    EXPECT_TRUE(Replace(failure, [](int step) { return step != kStepsBeforeTakeOver; }));
    ExpectNewSetWhole();
}

TEST_F(BatchSetReplaceTest, AKillAtAnyStepLeavesOneWholeSetOnceTheFolderIsLookedAt)
{
    for (int dieAt = -1; dieAt <= kStepsBeforeTakeOver; ++dieAt) {
        SCOPED_TRACE(dieAt);
        ReplaceAndDieAt(dieAt);
        ListBatchItems(m_dir.Path());
        if (dieAt < kStepsBeforeTakeOver) {
            ExpectOldSetWhole();
        } else {
            ExpectNewSetWhole();
            return;
        }
    }
}

// A write that fails while the new set is staged (here the file size limit, as a full disk
// would) keeps the old set and names the file that could not be written.
TEST_F(BatchSetReplaceTest, ASourceThatCannotBeWrittenKeepsTheOldSetAndIsNamed)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        FileFailure failure;
        const bool replaced = Replace(failure, {}, std::string(64 * 1024, 'k'));
        const std::string said = replaced ? "replaced" : DescribeFileFailure(failure);
        (void)!::write(pipeEnds[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string said;
    char buffer[512];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, std::size_t(got));
    ::close(pipeEnds[0]);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(said, m_dir.File("S.krv") + ": the file is too large");
    ExpectOldSetWhole();
}

TEST_F(BatchSetReplaceTest, ASetWithAnItemThatCannotGoIsNotReplacedAndTheItemIsNamed)
{
    ASSERT_EQ(::chmod(m_dir.File("S.bc2").c_str(), 0444), 0);
    FileFailure failure;
    EXPECT_FALSE(Replace(failure));
    EXPECT_EQ(DescribeFileFailure(failure), m_dir.File("S.bc2") + ": the file is read-only");
    ExpectOldSetWhole();
    ::chmod(m_dir.File("S.bc2").c_str(), 0644);

    ASSERT_EQ(::unlink(m_dir.File("S.krv").c_str()), 0);
    ASSERT_EQ(::symlink("S_1.jpg", m_dir.File("S.krv").c_str()), 0);
    EXPECT_FALSE(Replace(failure));
    EXPECT_EQ(DescribeFileFailure(failure), m_dir.File("S.krv") + ": it is a link, not a regular file");
    EXPECT_EQ(Text("S_1.jpg"), "an output");
}

TEST_F(BatchSetReplaceTest, AFolderThatCannotBeWrittenIsNamed)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes any folder";
    ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0555), 0);
    FileFailure failure;
    EXPECT_FALSE(Replace(failure));
    ::chmod(m_dir.Path().c_str(), 0755);
    EXPECT_EQ(DescribeFileFailure(failure), m_dir.Path() + ": the folder can't be written");
    ExpectOldSetWhole();
}

// Another look at the folder while a replacement is under way leaves its stage alone.
TEST_F(BatchSetReplaceTest, AReplacementUnderWayIsNotUndoneByAnotherLook)
{
    FileFailure failure;
    ASSERT_TRUE(Replace(failure, [this](int step) {
        if (step == 2)
            RecoverBatchSetReplacements(m_dir.Path());
        return true;
    }));
    ExpectNewSetWhole();
}
