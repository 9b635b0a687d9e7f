// Replacing a batch set: the old set whole or the new one whole after any failure, after a kill
// at any step and a second kill at any step of the recovery that follows, with recoveries
// running at once; refusals that name the blocking file; and the user's look-alike files kept.

#include "tonemap/batch/BatchSetReplace.h"

#include "platform/base/SafeFileWriter.h"
#include "tonemap/batch/BatchFolder.h"
#include "tonemap/batch/BatchFolderLock.h"
#include "tonemap/batch/BatchItemAdd.h"
#include "tonemap/batch/BatchRun.h"
#include "tonemap/batch/BatchSetFile.h"

#include "BatchFixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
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

// Set names as users give them, besides "S"; the last is 128 characters (the most a name may
// have) in 234 bytes (the most it may take).
std::string LongestName()
{
    std::string name;
    for (int i = 0; i < 106; ++i)
        name += "\xc3\xa9";
    return name + std::string(22, 'L');
}
const std::string kSetNames[] = {"My Set", "\xc3\xa9t\xc3\xa9 2026", "-x", LongestName()};

Files OldSet(const SetCase& set, const std::string& name = "S")
{
    Files files{{name + ".batch", SetFileBytes(set.oldHdr, "old source")},
                {name + ".bc1", "old item 1"},
                {name + ".bc2", "old item 2"},
                {"T.bc1", "other set's item"},
                {name + "_1.jpg", "an output"}};
    if (set.oldHdr)
        files[name + ".krv"] = "old krv";
    return files;
}

Files NewSet(const SetCase& set, const std::string& name = "S")
{
    Files files{{name + ".batch", SetFileBytes(set.newHdr, "new source")},
                {"T.bc1", "other set's item"},
                {name + "_1.jpg", "an output"}};
    if (set.newHdr)
        files[name + ".krv"] = "new krv";
    return files;
}

class BatchSetReplaceTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(kHdrSet); }

    // The folder holds the case's old set and nothing else.
    void Reset(const SetCase& set, const std::string& name = "S")
    {
        m_set = set;
        m_name = name;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
            std::filesystem::remove_all(entry.path());
        for (const auto& [file, bytes] : OldSet(set, name))
            WriteFileText(m_dir.File(file), bytes);
    }

    // The new set as WriteBatchSet writes it: the source first, then the set file.
    bool WriteNewSet(const std::string& setFile, const std::string& krvBytes) const
    {
        const std::string krv = BatchKrvPath(BatchSetPathOf(setFile));
        if (m_set.newHdr && !WriteFileSafely(krv, krvBytes.data(), krvBytes.size(), LinkRule::kRefuse))
            return false;
        const std::string bytes = NewSet(m_set, m_name)[m_name + ".batch"];
        return WriteFileSafely(setFile, bytes.data(), bytes.size(), LinkRule::kRefuse);
    }

    bool Replace(FileFailure& failure, const FileStepHook& hook = {}, std::string krvBytes = "new krv")
    {
        const auto write = [this, &krvBytes](const std::string& setFile, const std::string&) {
            return WriteNewSet(setFile, krvBytes);
        };
        return ReplaceBatchSet(m_dir.File(m_name), write, failure, hook);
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

    void ExpectOldSetWhole() const { EXPECT_EQ(Contents(), OldSet(m_set, m_name)); }
    void ExpectNewSetWhole() const { EXPECT_EQ(Contents(), NewSet(m_set, m_name)); }

    // The new set written plainly (no sync: the kill table writes it hundreds of times).
    bool WriteNewSetQuickly(const std::string& setFile) const
    {
        for (const auto& [name, bytes] : NewSet(m_set, m_name))
            if (name == m_name + ".batch" || name == m_name + ".krv")
                WriteFileText(BatchSetPathOf(setFile) + name.substr(m_name.size()), bytes);
        return true;
    }

    // The item as a listing gives it (the file listed, by identity).
    BatchListEntry Listed(const std::string& name) const
    {
        BatchListEntry item{m_dir.File(name), name, BatchSetPathOf(name), 1, {}};
        EXPECT_TRUE(FileIdentityOf(item.path, item.file));
        return item;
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
            ReplaceBatchSet(m_dir.File(m_name), write, failure, DieAt(dieAt));
        });
    }

    // A recovery in a child that dies at its step dieAt; false when it finished first.
    bool RecoverAndDieAt(int dieAt)
    {
        return DiesIn([this, dieAt] { RecoverBatchSetReplacements(m_dir.Path(), DieAt(dieAt)); });
    }

    void KillTwiceAtEveryStep(const SetCase& set, const std::string& name)
    {
        bool replacementDied = true;
        for (int first = -1; replacementDied && !HasFailure(); ++first) {
            bool recoveryDied = true;
            for (int second = 0; recoveryDied && !HasFailure(); ++second) {
                SCOPED_TRACE(std::string(set.name) + " named " + name + ", replacement killed at " +
                             std::to_string(first) + ", recovery at " + std::to_string(second));
                Reset(set, name);
                replacementDied = ReplaceAndDieAt(first);
                recoveryDied = replacementDied && RecoverAndDieAt(second);
                ListBatchItems(m_dir.Path());
                if (replacementDied && first <= TakeOverStep(set))
                    ExpectOldSetWhole();
                else
                    ExpectNewSetWhole();
            }
        }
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
    std::string m_name = "S";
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
    ListBatchItems(m_dir.Path());
    ExpectNewSetWhole();
}

// The replacement killed at each of its steps, then the recovery killed at each of its own,
// then one look at the folder: the old set whole up to the take-over, the new one after, and
// no stage left.
TEST_F(BatchSetReplaceTest, TwoKillsAtAnyPairOfStepsLeaveOneWholeSet)
{
    for (const SetCase& set : kCases)
        KillTwiceAtEveryStep(set, "S");
}

// The same whatever the set is called: its names pass through the stage's record as they are.
TEST_F(BatchSetReplaceTest, TwoKillsLeaveOneWholeSetWhateverItsName)
{
    for (const std::string& name : kSetNames)
        KillTwiceAtEveryStep(kHdrSet, name);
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
              "Can't save the file\n" + m_dir.File(kBatchFolderLockName) + ": another program is changing the batch set");
    ExpectOldSetWhole();
}

// Where the file system keeps no locks a change goes ahead alone; a lock that fails otherwise
// refuses it, naming the lock file and why.
TEST_F(BatchSetReplaceTest, WhatTheFoldersLockAnswersDecidesAChange)
{
    for (const int error : {ENOLCK, EOPNOTSUPP}) {
        Reset(kHdrSet);
        SetFileLockErrorForTests(error);
        ASSERT_TRUE(ReplaceAndDieAt(kTakeOverStep));
        FileFailure failure;
        EXPECT_TRUE(Replace(failure)) << DescribeFileFailure(failure);
        SetFileLockErrorForTests(0);
        ExpectNewSetWhole();
    }
    Reset(kHdrSet);
    SetFileLockErrorForTests(EBADF);
    FileFailure failure;
    EXPECT_FALSE(Replace(failure));
    SetFileLockErrorForTests(0);
    EXPECT_EQ(DescribeFileFailure(failure), m_dir.File(kBatchFolderLockName) + ": " + std::strerror(EBADF));
    ExpectOldSetWhole();
}

// A stage held by another program (its lock taken by hand) cannot be settled: Add to Batch
// refuses, naming that lock, instead of taking a name the stage still holds.
TEST_F(BatchSetReplaceTest, AChangeBesideAStageItCannotSettleIsRefused)
{
    ASSERT_TRUE(ReplaceAndDieAt(kTakeOverStep));
    std::string stage;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
        if (entry.path().filename().string().starts_with(".halvora-work-"))
            stage = entry.path().string();
    const int holder = ::open((stage + "/lock").c_str(), O_RDWR);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    std::string itemPath;
    FileFailure failure;
    const auto writeItem = [](const std::string& path) { return WriteFileSafely(path, "new item", 8); };
    EXPECT_FALSE(AddBatchItem(m_dir.File("S"), {}, writeItem, itemPath, failure));
    EXPECT_EQ(BatchFailureMessage("Can't save the file", failure),
              "Can't save the file\n" + stage + "/lock: another program is changing the batch set");
    ::close(holder);
    ASSERT_TRUE(AddBatchItem(m_dir.File("S"), {}, writeItem, itemPath, failure));
    EXPECT_EQ(itemPath, m_dir.File("S.bc3"));
}

namespace {
// Saves every item's output; nothing else.
class SavingHost : public IBatchRunHost {
public:
    bool LoadItem(const std::string&, std::string&) override { return true; }
    bool RenderFinal(std::string&) override { return true; }
    bool SaveResult(const std::string& outputPath, std::string&) override
    {
        WriteFileText(outputPath, "picture");
        return true;
    }
    bool Cancelled() override { return false; }
};
}  // namespace

// The run's Auto Remove beside a replacement killed with the old items in its stage: the
// stage is settled first, so the set keeps its other items and its files.
TEST_F(BatchSetReplaceTest, AutoRemoveBesideAKilledReplacementKeepsTheSet)
{
    for (int dieAt = 0; dieAt <= kTakeOverStep; ++dieAt) {
        SCOPED_TRACE(dieAt);
        Reset(kHdrSet);
        const BatchListEntry listed = Listed("S.bc1");
        ASSERT_TRUE(ReplaceAndDieAt(dieAt));
        BatchRunOptions options;
        options.autoRemove = true;
        SavingHost host;
        const BatchRunResult result = RunBatch({listed}, options, host);
        EXPECT_EQ(result.done, 1);
        EXPECT_EQ(result.kept, 0);
        Files expected = OldSet(m_set);
        expected.erase("S.bc1");
        expected["S_1.jpg"] = "picture";
        EXPECT_EQ(Contents(), expected);
    }
}

// A run whose removal finds the folder taken says which item it kept and why.
TEST_F(BatchSetReplaceTest, AnItemAutoRemoveCouldNotDeleteIsReportedKept)
{
    const CBatchFolderLock other(m_dir.Path());
    BatchRunOptions options;
    options.autoRemove = true;
    options.removeWait = BatchFolderWait::kTryOnce;
    SavingHost host;
    const BatchRunResult result = RunBatch({Listed("S.bc1")}, options, host);
    EXPECT_EQ(result.done, 1);
    EXPECT_EQ(result.kept, 1);
    EXPECT_EQ(result.keptReasons,
              std::vector<std::string>{m_dir.File(kBatchFolderLockName) + ": another program is changing the batch set"});
    EXPECT_EQ(Contents()["S.bc1"], "old item 1");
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

namespace {
// Every name under root without following a link: a file's bytes, a link's target, "a folder".
Files Tree(const std::string& root)
{
    Files tree;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().string().substr(root.size());
        if (it->is_symlink()) {
            tree[name] = "-> " + std::filesystem::read_symlink(it->path()).string();
        } else if (it->is_directory()) {
            tree[name] = "a folder";
        } else {
            const auto bytes = ReadFileBytes(it->path().string());
            tree[name] = std::string(bytes.begin(), bytes.end());
        }
    }
    return tree;
}

// A stage's record as a killed replacement of set S would have left it, before the take-over:
// one old item moved into the stage, the new set file still in it.
std::string StageRecord(const std::string& body)
{
    return "halvora working entry 2\nkind batch-set\n" + body + "end\n";
}
const std::string kGenuineBody = "set S\nold-source yes\nmove folder/S.bc3 old/S.bc3\nmove new/S.batch folder/S.batch\n"
                                 "file new/S.batch\nfile new/S.krv\nfile old/S.bc3\nfolder new\nfolder old\n";
}  // namespace

// Stages built by hand (an unpacked archive, another program): links at any level, names
// outside the stage or of other files, another set's files. Nothing outside the stage is
// touched, the user's files stay byte for byte, and listing and saving go on.
TEST_F(BatchSetReplaceTest, AForgedStageTouchesNothing)
{
    TempDir elsewhere;
    const struct {
        const char* name;
        std::string record;
        std::function<void(const std::string& stage, const std::string& elsewhere)> build;
    } cases[] = {
        {"new/ is a link", StageRecord(kGenuineBody),
         [](const std::string& stage, const std::string& out) {
             ::symlink(out.c_str(), (stage + "/new").c_str());
             std::filesystem::create_directories(stage + "/old");
             WriteFileText(stage + "/old/S.bc3", "staged");
         }},
        {"old/ is a link", StageRecord(kGenuineBody),
         [](const std::string& stage, const std::string& out) {
             std::filesystem::create_directories(stage + "/new");
             WriteFileText(stage + "/new/S.batch", "staged");
             ::symlink(out.c_str(), (stage + "/old").c_str());
             WriteFileText(out + "/S.bc3", "the user's");
         }},
        {"a staged file is a link", StageRecord(kGenuineBody),
         [](const std::string& stage, const std::string& out) {
             std::filesystem::create_directories(stage + "/new");
             std::filesystem::create_directories(stage + "/old");
             WriteFileText(stage + "/new/S.batch", "staged");
             ::symlink((out + "/taxes.ods").c_str(), (stage + "/old/S.bc3").c_str());
         }},
        {"a link out of the stage",
         StageRecord("set S\nmove folder/S.bc1 d/S.bc1\nfile d/taxes.ods\nfolder new\nfolder old\n"),
         [](const std::string& stage, const std::string& out) { ::symlink(out.c_str(), (stage + "/d").c_str()); }},
        {"a move naming a user file",
         StageRecord("set S\nmove old/photo.jpg folder/photo.jpg\nmove new/S.batch folder/S.batch\nfolder new\n"
                     "folder old\n"),
         [](const std::string& stage, const std::string&) {
             std::filesystem::create_directories(stage + "/new");
             std::filesystem::create_directories(stage + "/old");
         }},
        {"another set's files",
         StageRecord("set S\nmove folder/T.bc1 old/T.bc1\nmove new/S.batch folder/S.batch\nfile old/T.bc1\n"
                     "folder new\nfolder old\n"),
         [](const std::string& stage, const std::string&) {
             std::filesystem::create_directories(stage + "/new");
             std::filesystem::create_directories(stage + "/old");
         }},
        {"absolute and .. names",
         StageRecord("set S\nfile /etc/S.bc1\nfile old/../../photo.jpg\nfile new/../S.krv\nfolder new\nfolder old\n"),
         [](const std::string& stage, const std::string&) {
             std::filesystem::create_directories(stage + "/new");
             std::filesystem::create_directories(stage + "/old");
         }},
        {"the set file moved to the stage",
         StageRecord("set S\nmove folder/S.batch old/S.batch\nmove new/S.batch folder/S.batch\nfile old/S.batch\n"
                     "folder new\nfolder old\n"),
         [](const std::string& stage, const std::string&) {
             std::filesystem::create_directories(stage + "/new");
             std::filesystem::create_directories(stage + "/old");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset(kHdrSet);
        for (const auto& entry : std::filesystem::directory_iterator(elsewhere.Path()))
            std::filesystem::remove_all(entry.path());
        WriteFileText(elsewhere.File("taxes.ods"), "the user's taxes");
        WriteFileText(m_dir.File("photo.jpg"), "the user's photo");
        const std::string stage = m_dir.File(".halvora-work-a1b2c3");
        std::filesystem::create_directories(stage);
        WriteFileText(stage + "/lock", "");
        WriteFileText(stage + "/record", c.record);
        c.build(stage, elsewhere.Path());
        const Files stageBefore = Tree(stage);
        const Files elsewhereBefore = Tree(elsewhere.Path());
        Files folderBefore = Contents();

        EXPECT_EQ(ListBatchItems(m_dir.Path()).size(), 3u);  // S.bc1, S.bc2, T.bc1
        EXPECT_EQ(Contents(), folderBefore);
        FileFailure failure;
        EXPECT_TRUE(Replace(failure)) << DescribeFileFailure(failure);
        EXPECT_TRUE(WriteFileSafely(m_dir.File("notes.txt"), "n", 1));
        ListBatchItems(m_dir.Path());

        EXPECT_EQ(Tree(stage), stageBefore);
        EXPECT_EQ(Tree(elsewhere.Path()), elsewhereBefore);
        Files expected = NewSet(m_set);
        expected["photo.jpg"] = "the user's photo";
        expected["notes.txt"] = "n";
        expected[".halvora-work-a1b2c3"] = "a folder";
        EXPECT_EQ(Contents(), expected);
        if (HasFailure())
            return;
    }
}

// The stage itself a link, or a folder of our name that is a link: never entered.
TEST_F(BatchSetReplaceTest, AStageThatIsALinkIsNeverEntered)
{
    TempDir elsewhere;
    std::filesystem::create_directories(elsewhere.File("new"));
    std::filesystem::create_directories(elsewhere.File("old"));
    WriteFileText(elsewhere.File("lock"), "");
    WriteFileText(elsewhere.File("record"), StageRecord(kGenuineBody));
    WriteFileText(elsewhere.File("old/S.bc3"), "the user's");
    ASSERT_EQ(::symlink(elsewhere.Path().c_str(), m_dir.File(".halvora-work-a1b2c3").c_str()), 0);
    const Files before = Tree(elsewhere.Path());
    ListBatchItems(m_dir.Path());
    FileFailure failure;
    EXPECT_TRUE(Replace(failure)) << DescribeFileFailure(failure);
    EXPECT_EQ(Tree(elsewhere.Path()), before);
}

namespace {
// The stage a killed replacement left in folder ("" when none).
std::string StageIn(const std::string& folder)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".halvora-work-"))
            return entry.path().string();
    return {};
}

// Fails the step failAt with error; the others go.
FileStepHook FailAt(int failAt, int error)
{
    return [failAt, error](int step) {
        if (step != failAt)
            return true;
        errno = error;
        return false;
    };
}

// Writes a new item over an item's name while the run renders it, as the panel's Remove and
// then Add to Batch would.
class ReplacingHost : public SavingHost {
public:
    explicit ReplacingHost(std::string replaced) : m_replaced(std::move(replaced)) {}
    bool SaveResult(const std::string& outputPath, std::string& reason) override
    {
        if (!m_replaced.empty()) {
            ::unlink(m_replaced.c_str());
            WriteFileText(m_replaced, "a new item");
            m_replaced.clear();
        }
        return SavingHost::SaveResult(outputPath, reason);
    }

private:
    std::string m_replaced;
};
}  // namespace

// Stages shaped exactly as a replacement writes them, unpacked from an archive: their records
// pass the stage's check, but their files are not the ones any replacement moved. A listing,
// Add to Batch and a run change nothing of the user's beyond what they do themselves; the
// stage stays whole and is named.
TEST_F(BatchSetReplaceTest, AStageOfOurShapeWhoseFilesAreNotAsItLeftThemChangesNothing)
{
    const auto record = [](const std::string& set, const std::string& moves, const std::string& files) {
        return StageRecord("set " + set + "\n" + moves + files + "folder new\nfolder old\n");
    };
    const std::string newSourceFiles = "file new/S.batch\nfile new/S.krv\n";
    const struct {
        const char* name;
        std::string record;
        std::vector<const char*> staged;
    } cases[] = {
        {"the new source taken over, as an earlier version recorded it",
         record("S", "old-source no\nmove new/S.krv folder/S.krv\nmove new/S.batch folder/S.batch\n", newSourceFiles),
         {"new/S.batch"}},
        {"the new source taken over, with made-up identities",
         record("S", "old-source no\nmove new/S.krv folder/S.krv 1 2 7\nmove new/S.batch folder/S.batch 1 3 9\n",
                newSourceFiles),
         {"new/S.batch"}},
        {"the old source to come back",
         record("S", "old-source yes\nmove folder/S.krv old/S.krv 1 2 7\nmove new/S.batch folder/S.batch 1 3 9\n",
                newSourceFiles + "file old/S.krv\n"),
         {"new/S.batch", "old/S.krv"}},
        {"a file of no set",
         record("sunset",
                "old-source no\nmove new/sunset.krv folder/sunset.krv 1 2 7\nmove new/sunset.batch "
                "folder/sunset.batch 1 3 9\n",
                "file new/sunset.batch\nfile new/sunset.krv\n"),
         {"new/sunset.batch"}},
        {"a neighbouring set's item",
         record("T", "old-source no\nmove folder/T.bc1 old/T.bc1 1 2 7\nmove new/T.batch folder/T.batch 1 3 9\n",
                "file new/T.batch\nfile new/T.krv\nfile old/T.bc1\n"),
         {"new/T.batch", "old/T.bc1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset(kHdrSet);
        WriteFileText(m_dir.File("sunset.krv"), "the user's own picture");
        const std::string stage = m_dir.File(".halvora-work-Zq9x1a");
        std::filesystem::create_directories(stage + "/new");
        std::filesystem::create_directories(stage + "/old");
        WriteFileText(stage + "/lock", "");
        WriteFileText(stage + "/record", c.record);
        for (const char* name : c.staged)
            WriteFileText(stage + "/" + name, "the archive's");
        const Files stageBefore = Tree(stage);
        Files expected = Contents();

        FileFailure unsettled;
        const std::vector<BatchListEntry> items = ListBatchItems(m_dir.Path(), BatchFolderWait::kAwhile, &unsettled);
        EXPECT_EQ(unsettled.path, stage);
        EXPECT_NE(unsettled.problem, FileProblem::kNone);
        EXPECT_EQ(Contents(), expected);

        std::string itemPath;
        FileFailure failure;
        const auto writeItem = [](const std::string& path) { return WriteFileSafely(path, "new item", 8); };
        EXPECT_TRUE(AddBatchItem(m_dir.File("S"), {}, writeItem, itemPath, failure));
        EXPECT_EQ(failure.path, stage);
        expected["S.bc3"] = "new item";
        EXPECT_EQ(Contents(), expected);

        BatchRunOptions options;
        options.autoRemove = true;
        SavingHost host;
        const BatchRunResult result = RunBatch(items, options, host);
        EXPECT_EQ(result.kept, 0);
        for (const char* item : {"S.bc1", "S.bc2", "T.bc1"})
            expected.erase(item);
        for (const char* output : {"S_1.jpg", "S_2.jpg", "T_3.jpg"})
            expected[output] = "picture";
        EXPECT_EQ(Contents(), expected);
        EXPECT_EQ(Tree(stage), stageBefore);
        if (HasFailure())
            return;
    }
}

// A stage in the older record format for a set whose name has a space cannot be read back
// word by word: it is left whole and named beside the changes made next to it.
TEST_F(BatchSetReplaceTest, AStageOfTheOlderFormatIsNamedAndLeftWhole)
{
    Reset(kHdrSet, "My Set");
    const std::string stage = m_dir.File(".halvora-work-a1b2c3");
    std::filesystem::create_directories(stage + "/new");
    std::filesystem::create_directories(stage + "/old");
    WriteFileText(stage + "/lock", "");
    WriteFileText(stage + "/old/My Set.bc3", "old item 3");
    WriteFileText(stage + "/record", "halvora working entry\nkind batch-set\nset My Set\nmove folder/My Set.bc3 "
                                     "old/My Set.bc3\nfolder new\nfolder old\nend\n");
    const Files before = Tree(stage);
    FileFailure unsettled;
    ListBatchItems(m_dir.Path(), BatchFolderWait::kAwhile, &unsettled);
    EXPECT_EQ(DescribeBatchFailure(unsettled),
              stage + ": a change cut short left it, recorded by an older version of the program");
    FileFailure failure;
    EXPECT_TRUE(Replace(failure));
    EXPECT_EQ(failure.path, stage);
    EXPECT_EQ(Tree(stage), before);
}

// A replacement killed at each of its steps, then its recovery failing at each of its own
// steps (a full disk, a stage folder that cannot be written, another file system, a disk
// error): the set's file never stands without its source, the recovery names the stage (or
// the folder it could not sync) and why, and a later listing settles it.
TEST_F(BatchSetReplaceTest, ARecoveryCutShortKeepsTheSourceAndSaysWhy)
{
    const auto sourceBeside = [this] {
        return !std::filesystem::exists(m_dir.File("S.batch")) || std::filesystem::exists(m_dir.File("S.krv"));
    };
    for (int first = 0; first <= kTakeOverStep + 1; ++first)
        for (const int error : {ENOSPC, EACCES, EXDEV, EIO}) {
            bool failed = true;
            for (int failAt = 0; failed && !HasFailure(); ++failAt) {
                SCOPED_TRACE("killed at " + std::to_string(first) + ", recovery failing at " +
                             std::to_string(failAt) + " with " + std::strerror(error));
                Reset(kHdrSet);
                ASSERT_TRUE(ReplaceAndDieAt(first));
                EXPECT_TRUE(sourceBeside());
                FileFailure failure;
                {
                    const CBatchFolderLock lock(m_dir.Path());
                    failed = !RecoverBatchSetReplacements(lock, failure, FailAt(failAt, error));
                }
                EXPECT_TRUE(sourceBeside());
                if (failed) {
                    // A move names the stage; the folder's sync names the folder.
                    const bool atStage = failure.path == StageIn(m_dir.Path());
                    EXPECT_TRUE(atStage || failure.path == m_dir.Path()) << failure.path;
                    EXPECT_EQ(BatchFailureReason(failure),
                              FileProblemText(FileProblemFromErrno(error, atStage), error));
                }
                ListBatchItems(m_dir.Path());
                if (first <= kTakeOverStep)
                    ExpectOldSetWhole();
                else
                    ExpectNewSetWhole();
            }
        }
}

// A replacement failing (or its folder sync failing) at each step: what it reports is what
// the next listing leaves, the old set for a failure and the new one for a success.
TEST_F(BatchSetReplaceTest, TheReportMatchesWhatTheNextListingLeaves)
{
    bool failedOrWarned = true;
    for (int failAt = 0; failedOrWarned && !HasFailure(); ++failAt) {
        SCOPED_TRACE(failAt);
        Reset(kHdrSet);
        FileFailure failure;
        const bool replaced = Replace(failure, FailAt(failAt, EIO));
        failedOrWarned = !replaced || failure.problem != FileProblem::kNone;
        ListBatchItems(m_dir.Path());
        if (replaced)
            ExpectNewSetWhole();
        else
            ExpectOldSetWhole();
        EXPECT_EQ(replaced, failAt > kTakeOverStep);
    }
}

// The folder's path a link switched to another batch folder between the steps of a recovery or
// a replacement: every step stays in the folder the change took.
TEST_F(BatchSetReplaceTest, AFolderPathSwitchedByALinkTakesNoStepElsewhere)
{
    TempDir other, links;
    const std::string path = links.File("batch");
    const auto pointAt = [&path](const std::string& folder) {
        ::unlink(path.c_str());
        ASSERT_EQ(::symlink(folder.c_str(), path.c_str()), 0);
    };
    const auto switchAt = [&](int at) {
        return [&, at](int step) {
            if (step == at)
                pointAt(other.Path());
            return true;
        };
    };
    for (int at = 0; at <= kTakeOverStep + 2 && !HasFailure(); ++at) {
        SCOPED_TRACE(at);
        Reset(kHdrSet);
        for (const auto& entry : std::filesystem::directory_iterator(other.Path()))
            std::filesystem::remove_all(entry.path());
        for (const auto& [file, bytes] : OldSet(kHdrSet))
            WriteFileText(other.File(file), bytes);
        const Files otherBefore = Tree(other.Path());
        ASSERT_TRUE(ReplaceAndDieAt(kTakeOverStep));
        pointAt(m_dir.Path());
        RecoverBatchSetReplacements(path, switchAt(at));
        EXPECT_EQ(Tree(other.Path()), otherBefore);
        ExpectOldSetWhole();

        pointAt(m_dir.Path());
        FileFailure failure;
        const auto write = [this](const std::string& setFile, const std::string&) {
            return WriteNewSetQuickly(setFile);
        };
        EXPECT_TRUE(ReplaceBatchSet(path + "/S", write, failure, switchAt(at)));
        ListBatchItems(m_dir.Path());
        ExpectNewSetWhole();
        EXPECT_EQ(Tree(other.Path()), otherBefore);
    }
}

// Auto Remove beside another program that removed the item being rendered and wrote a new one
// under its name: the new item stays, so does its set, and the run says why.
TEST_F(BatchSetReplaceTest, AutoRemoveKeepsAnItemWrittenUnderItsNameMeanwhile)
{
    ReplacingHost host(m_dir.File("S.bc1"));
    BatchRunOptions options;
    options.autoRemove = true;
    const BatchRunResult result = RunBatch(ListBatchItems(m_dir.Path()), options, host);
    EXPECT_EQ(result.done, 3);
    EXPECT_EQ(result.keptReasons,
              std::vector<std::string>{m_dir.File("S.bc1") + ": it changed since the program read it"});
    Files expected = OldSet(kHdrSet);
    expected.erase("S.bc2");
    expected.erase("T.bc1");
    expected["S.bc1"] = "a new item";
    expected["S_1.jpg"] = "picture";
    expected["S_2.jpg"] = "picture";
    expected["T_3.jpg"] = "picture";
    EXPECT_EQ(Contents(), expected);
}

// A set whose last item a run removed after Add to Batch read its source: the item is refused,
// never left behind without its set.
TEST_F(BatchSetReplaceTest, AnItemIsNeverAddedToASetThatWentMeanwhile)
{
    for (const char* name : {"S.bc1", "S.bc2", "S.batch", "S.krv"})
        ASSERT_EQ(::unlink(m_dir.File(name).c_str()), 0);
    std::string itemPath;
    FileFailure failure;
    const auto writeItem = [](const std::string& path) { return WriteFileSafely(path, "new item", 8); };
    EXPECT_FALSE(AddBatchItem(m_dir.File("S"), {}, writeItem, itemPath, failure));
    EXPECT_EQ(DescribeFileFailure(failure), m_dir.File("S.batch") + ": the file does not exist");
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("S.bc1")));
}
