// Replacing a batch set: the old set whole or the new one whole after any failure, after a kill
// at any step and a second kill at any step of the recovery that follows, with recoveries
// running at once; refusals that name the blocking file; and the user's look-alike files kept.

#include "tonemap/batch/BatchSetReplace.h"

#include "platform/base/SafeFileWriter.h"
#include "tonemap/batch/BatchFolder.h"
#include "tonemap/batch/BatchFolderLock.h"
#include "tonemap/batch/BatchItemAdd.h"
#include "tonemap/batch/BatchSetFile.h"

#include "BatchFixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using Files = std::map<std::string, std::string>;

// The old set and the new one of a case: an HDR set has a ".krv", a picture set none.
struct SetCase {
    const char* name;
    bool oldHdr;
    bool newHdr;
};
constexpr SetCase kHdrSet{"an HDR set", true, true};
constexpr SetCase kCases[] = {kHdrSet, {"a picture set", false, false}, {"an HDR set over one without a source", false, true}};

// Recording the moves, then the old items and source out, the new source in and the set file
// over the old one: the last step whose failure or kill keeps the old set.
constexpr int TakeOverStep(const SetCase& set)
{
    return 2 + int(set.oldHdr) + int(set.newHdr) + 1;
}
constexpr int kTakeOverStep = TakeOverStep(kHdrSet);

std::string WrittenSetFile(bool hdr, const std::string& storedPath)
{
    BatchSetRecord record;
    record.mode = hdr ? kBatchSetHdr : kBatchSetPicture;
    record.storedPath = storedPath;
    if (!hdr) {
        record.width = 2;
        record.height = 1;
        record.pixels = {1, 2, 3, 4, 5, 6};
    }
    TempDir scratch;
    if (!WriteBatchSetFile(scratch.File("S.batch"), record))
        return {};
    const auto bytes = ReadFileBytes(scratch.File("S.batch"));
    return std::string(bytes.begin(), bytes.end());
}

// The set file's bytes, written once for each kind (the kill table asks for them often).
std::string SetFileBytes(bool hdr, const std::string& storedPath)
{
    static std::map<std::pair<bool, std::string>, std::string> written;
    auto [at, isNew] = written.try_emplace({hdr, storedPath});
    if (isNew)
        at->second = WrittenSetFile(hdr, storedPath);
    return at->second;
}

Files OldSet(const SetCase& set)
{
    Files files{{"S.batch", SetFileBytes(set.oldHdr, "old source")},
                {"S.bc1", "old item 1"},
                {"S.bc2", "old item 2"},
                {"T.bc1", "other set's item"},
                {"S_1.jpg", "an output"}};
    if (set.oldHdr)
        files["S.krv"] = "old krv";
    return files;
}

Files NewSet(const SetCase& set)
{
    Files files{{"S.batch", SetFileBytes(set.newHdr, "new source")}, {"T.bc1", "other set's item"}, {"S_1.jpg", "an output"}};
    if (set.newHdr)
        files["S.krv"] = "new krv";
    return files;
}

class BatchSetReplaceTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(kHdrSet); }

    // The folder holds the case's old set and nothing else.
    void Reset(const SetCase& set)
    {
        m_set = set;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
            std::filesystem::remove_all(entry.path());
        for (const auto& [name, bytes] : OldSet(set))
            WriteFileText(m_dir.File(name), bytes);
    }

    // The new set as WriteBatchSet writes it: the source first, then the set file.
    bool WriteNewSet(const std::string& setFile, const std::string& krvBytes) const
    {
        const std::string krv = BatchKrvPath(BatchSetPathOf(setFile));
        if (m_set.newHdr && !WriteFileSafely(krv, krvBytes.data(), krvBytes.size(), LinkRule::kRefuse))
            return false;
        const std::string bytes = NewSet(m_set)["S.batch"];
        return WriteFileSafely(setFile, bytes.data(), bytes.size(), LinkRule::kRefuse);
    }

    bool Replace(FileFailure& failure, const FileStepHook& hook = {}, std::string krvBytes = "new krv")
    {
        const auto write = [this, &krvBytes](const std::string& setFile, const std::string&) {
            return WriteNewSet(setFile, krvBytes);
        };
        return ReplaceBatchSet(m_dir.File("S"), write, failure, hook);
    }

    // The folder's files by name; a folder left behind shows as one.
    Files Contents() const
    {
        Files files;
        for (const std::string& name : FolderNames(m_dir)) {
            if (std::filesystem::is_directory(m_dir.File(name))) {
                files[name] = "a folder";
                continue;
            }
            const auto bytes = ReadFileBytes(m_dir.File(name));
            files[name] = std::string(bytes.begin(), bytes.end());
        }
        return files;
    }

    void ExpectOldSetWhole() const { EXPECT_EQ(Contents(), OldSet(m_set)); }
    void ExpectNewSetWhole() const { EXPECT_EQ(Contents(), NewSet(m_set)); }

    // The new set written plainly (no sync: the kill table writes it hundreds of times).
    bool WriteNewSetQuickly(const std::string& setFile) const
    {
        for (const auto& [name, bytes] : NewSet(m_set))
            if (name == "S.batch" || name == "S.krv")
                WriteFileText(BatchSetPathOf(setFile) + name.substr(1), bytes);
        return true;
    }

    // Runs the replacement in a child that dies at once at step dieAt (-1: while the new set
    // file is half written). False when it finished before that step.
    bool ReplaceAndDieAt(int dieAt)
    {
        return DiesIn([this, dieAt] {
            FileFailure failure;
            const auto write = [this, dieAt](const std::string& setFile, const std::string&) {
                if (dieAt >= 0)
                    return WriteNewSetQuickly(setFile);
                WriteFileSafely(BatchKrvPath(BatchSetPathOf(setFile)), "new krv", 7, LinkRule::kRefuse);
                CSafeFileWriter half;
                half.Open(setFile, LinkRule::kRefuse);
                half.Write("half", 4);
                ::_exit(0);
                return false;
            };
            ReplaceBatchSet(m_dir.File("S"), write, failure, DieAt(dieAt));
        });
    }

    // A recovery in a child that dies at its step dieAt; false when it finished first.
    bool RecoverAndDieAt(int dieAt)
    {
        return DiesIn([this, dieAt] { RecoverBatchSetReplacements(m_dir.Path(), DieAt(dieAt)); });
    }

    static FileStepHook DieAt(int dieAt)
    {
        return [dieAt](int step) {
            if (step == dieAt)
                ::_exit(0);
            return true;
        };
    }

    // Runs work in a child; true when the child died in it (exit 0), false when work ended.
    static bool DiesIn(const std::function<void()>& work)
    {
        const pid_t child = ::fork();
        if (child == 0) {
            work();
            ::_exit(3);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    TempDir m_dir;
    SetCase m_set = kHdrSet;
};
}  // namespace

TEST_F(BatchSetReplaceTest, TheNewSetTakesThePlaceOfTheOldWithNoneOfItsItems)
{
    for (const SetCase& set : kCases) {
        SCOPED_TRACE(set.name);
        Reset(set);
        FileFailure failure;
        ASSERT_TRUE(Replace(failure)) << DescribeFileFailure(failure);
        ExpectNewSetWhole();
    }
}

TEST_F(BatchSetReplaceTest, AFailureAtAnyStepLeavesTheOldSetWhole)
{
    for (int failAt = 0; failAt <= kTakeOverStep; ++failAt) {
        SCOPED_TRACE(failAt);
        FileFailure failure;
        EXPECT_FALSE(Replace(failure, [failAt](int step) { return step != failAt; }));
        EXPECT_NE(failure.problem, FileProblem::kNone);
        ExpectOldSetWhole();
    }
    FileFailure failure;
    EXPECT_TRUE(Replace(failure, [](int step) { return step != kTakeOverStep + 1; }));
    ExpectNewSetWhole();
}

// The replacement killed at each of its steps, then the recovery killed at each of its own,
// then one look at the folder: the old set whole up to the take-over, the new one after.
TEST_F(BatchSetReplaceTest, TwoKillsAtAnyPairOfStepsLeaveOneWholeSet)
{
    for (const SetCase& set : kCases) {
        bool replacementDied = true;
        for (int first = -1; replacementDied; ++first) {
            bool recoveryDied = true;
            for (int second = 0; recoveryDied; ++second) {
                SCOPED_TRACE(std::string(set.name) + ", replacement killed at " + std::to_string(first) +
                             ", recovery at " + std::to_string(second));
                Reset(set);
                replacementDied = ReplaceAndDieAt(first);
                recoveryDied = replacementDied && RecoverAndDieAt(second);
                ListBatchItems(m_dir.Path());
                if (replacementDied && first <= TakeOverStep(set))
                    ExpectOldSetWhole();
                else
                    ExpectNewSetWhole();
                if (HasFailure())
                    return;
            }
        }
    }
}

// Recoveries started together after a kill (as two or more listings at once) lose nothing.
TEST_F(BatchSetReplaceTest, RecoveriesAtOnceLoseNothing)
{
    const SetCase& set = kCases[2];
    for (int dieAt = 0; dieAt <= TakeOverStep(set) + 1; ++dieAt) {
        SCOPED_TRACE(dieAt);
        Reset(set);
        ASSERT_TRUE(ReplaceAndDieAt(dieAt));
        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < 4; ++i) {
            const pid_t child = ::fork();
            if (child == 0) {
                ::close(start[1]);
                char go;
                (void)!::read(start[0], &go, 1);
                ListBatchItems(m_dir.Path());
                ::_exit(0);
            }
            children.push_back(child);
        }
        ::close(start[0]);
        ::close(start[1]);  // all start at once
        for (const pid_t child : children)
            ::waitpid(child, nullptr, 0);
        if (dieAt <= TakeOverStep(set))
            ExpectOldSetWhole();
        else
            ExpectNewSetWhole();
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
    ::chmod(m_dir.File("S.bc2").c_str(), 0644);
    ExpectOldSetWhole();

    ASSERT_EQ(::unlink(m_dir.File("S.krv").c_str()), 0);
    ASSERT_EQ(::symlink("S_1.jpg", m_dir.File("S.krv").c_str()), 0);
    EXPECT_FALSE(Replace(failure));
    EXPECT_EQ(DescribeFileFailure(failure), m_dir.File("S.krv") + ": it is a link, not a regular file");
    EXPECT_EQ(Contents()["S_1.jpg"], "an output");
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

// Another program changing the folder's sets holds its lock: a replacement or an added item
// waits a while, then refuses with that reason and changes nothing.
TEST_F(BatchSetReplaceTest, WhileAnotherProgramHoldsTheFolderNothingChanges)
{
    const CBatchFolderLock other(m_dir.Path());
    ASSERT_TRUE(other.Held());
    FileFailure failure;
    EXPECT_FALSE(Replace(failure));
    EXPECT_EQ(BatchFailureMessage("Can't save the file", failure),
              "Can't save the file\n" + m_dir.Path() + ": another program is changing the batch set");
    ExpectOldSetWhole();
}

// Adding an item first finishes a replacement a killed program left, so the item takes a name
// no old item comes back to.
TEST_F(BatchSetReplaceTest, AddingAnItemFirstFinishesAKilledReplacement)
{
    ASSERT_TRUE(ReplaceAndDieAt(kTakeOverStep));  // the old items are in the stage
    std::string itemPath;
    FileFailure failure;
    const auto writeItem = [](const std::string& path) { return WriteFileSafely(path, "new item", 8); };
    ASSERT_TRUE(AddBatchItem(m_dir.File("S"), {}, writeItem, itemPath, failure));
    EXPECT_EQ(itemPath, m_dir.File("S.bc3"));
    Files expected = OldSet(m_set);
    expected["S.bc3"] = "new item";
    EXPECT_EQ(Contents(), expected);
}

// Folders and files that merely look like the program's own (no record of ours) are never
// moved or deleted by listings, replacements or saves into the folder, however old.
TEST_F(BatchSetReplaceTest, TheUsersLookAlikeFilesAreKept)
{
    const std::string backup = m_dir.File(".halvora-set-backup");
    const std::string work = m_dir.File(".halvora-work-abcdef");
    std::filesystem::create_directories(backup + "/photos");
    std::filesystem::create_directories(work + "/old");
    WriteFileText(backup + "/photos/img.txt", "x");
    WriteFileText(work + "/old/S.bc1", "the user's");
    WriteFileText(work + "/record", "move folder/S.bc1 old/S.bc1\n");
    WriteFileText(m_dir.File(".halvora-save-abcdef"), "the user's");
    struct timeval old[2] {};
    for (const std::string& path : {backup, work, m_dir.File(".halvora-save-abcdef")})
        ASSERT_EQ(::utimes(path.c_str(), old), 0);
    const auto expectKept = [&] {
        EXPECT_EQ(ReadFileBytes(backup + "/photos/img.txt").size(), 1u);
        EXPECT_EQ(ReadFileBytes(work + "/old/S.bc1").size(), 10u);
        EXPECT_EQ(ReadFileBytes(m_dir.File(".halvora-save-abcdef")).size(), 10u);
    };
    ListBatchItems(m_dir.Path());
    expectKept();
    FileFailure failure;
    ASSERT_TRUE(Replace(failure));
    expectKept();
    ASSERT_TRUE(WriteFileSafely(m_dir.File("notes.txt"), "n", 1));
    expectKept();
    EXPECT_EQ(ReadFileBytes(m_dir.File("S.bc1")).size(), 0u);  // nothing came out of the look-alike
}
