#include "tonemap/batch/BatchSetReplace.h"

#include "platform/base/SafeFileWriter.h"
#include "tonemap/batch/BatchFolder.h"
#include "tonemap/batch/BatchFolderLock.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr char kStageKind[] = "batch-set";
// The stage's record, after the lines naming what it holds: the set, whether the old set had
// a source, and the moves in order, each "move <place>/<name> <place>/<name>".
constexpr char kSetTag[] = "set ";
constexpr char kOldSourceTag[] = "old-source ";
constexpr char kMoveTag[] = "move ";
// Places a move names: the set's folder, and the stage's two folders.
constexpr char kSetFolder[] = "folder";
constexpr char kNewFolder[] = "new";
constexpr char kOldFolder[] = "old";

// Renames without putting anything over a file in the way (unless replacing is the point);
// where the file system cannot say, the way is checked first.
bool MoveFile(const std::string& from, const std::string& to, bool replace)
{
    if (replace)
        return ::rename(from.c_str(), to.c_str()) == 0;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (NameTaken(to)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// A save killed between its last two steps leaves its folder empty and without a record; in
// the stage, which only this program writes, such a folder is ours and may go (a folder that
// holds anything stays).
void RemoveEmptyFolders(const std::string& folder)
{
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_directory(error) && !it->is_symlink(error))
            ::rmdir(it->path().c_str());
}

// One move between places: "folder/S.bc1" to "old/S.bc1".
struct Move {
    std::string from;
    std::string to;
};

std::string At(const char* place, const std::string& name) { return std::string(place) + "/" + name; }

// What a stage's record says: the set, its old source, and every move in order; the last
// move puts the new set file in place.
struct StagePlan {
    std::string setName;
    bool oldSetHadSource = false;
    std::vector<Move> moves;
};

bool IsPlaceName(const std::string& placed)
{
    const std::size_t slash = placed.find('/');
    if (slash == std::string::npos || placed.find('/', slash + 1) != std::string::npos)
        return false;
    const std::string place = placed.substr(0, slash);
    const std::string name = placed.substr(slash + 1);
    return (place == kSetFolder || place == kNewFolder || place == kOldFolder) && !name.empty() && name != "." &&
           name != "..";
}

bool ParsePlan(const std::vector<std::string>& lines, StagePlan& plan)
{
    for (const std::string& line : lines) {
        if (line.starts_with(kSetTag)) {
            plan.setName = line.substr(sizeof kSetTag - 1);
        } else if (line.starts_with(kOldSourceTag)) {
            plan.oldSetHadSource = line.substr(sizeof kOldSourceTag - 1) == "yes";
        } else if (line.starts_with(kMoveTag)) {
            const std::string rest = line.substr(sizeof kMoveTag - 1);
            const std::size_t space = rest.find(' ');
            const Move move{rest.substr(0, space), space == std::string::npos ? "" : rest.substr(space + 1)};
            if (!IsPlaceName(move.from) || !IsPlaceName(move.to))
                return false;
            plan.moves.push_back(move);
        }
    }
    return IsAllowedBatchSetName(plan.setName);
}

// The record's lines: the set, the stage's contents (each file the stage may ever hold, its
// two folders) and, once known, the moves.
std::vector<std::string> RecordLines(const StagePlan& plan)
{
    std::vector<std::string> lines{kSetTag + plan.setName};
    if (!plan.moves.empty())
        lines.push_back(kOldSourceTag + std::string(plan.oldSetHadSource ? "yes" : "no"));
    for (const Move& move : plan.moves)
        lines.push_back(kMoveTag + move.from + " " + move.to);
    std::vector<std::string> stageFiles{At(kNewFolder, plan.setName + kBatchSetExtension),
                                        At(kNewFolder, plan.setName + kBatchKrvExtension)};
    for (const Move& move : plan.moves)
        if (move.to.starts_with(kOldFolder))
            stageFiles.push_back(move.to);
    for (const std::string& file : stageFiles)
        lines.push_back(WorkingFileLine(file));
    lines.push_back(WorkingFolderLine(kNewFolder));
    lines.push_back(WorkingFolderLine(kOldFolder));
    return lines;
}

// A replacement's stage beside the set, and how its record's moves are made and undone.
class Stage {
public:
    Stage(std::string folder, CWorkingEntry entry) : m_folder(std::move(folder)), m_entry(std::move(entry)) {}

    static bool Create(const std::string& folder, const std::string& setName, Stage& stage)
    {
        stage.m_folder = folder;
        StagePlan plan;
        plan.setName = setName;
        if (!stage.m_entry.Create(folder, kStageKind, RecordLines(plan)))
            return false;
        if (::mkdir(stage.m_entry.File(kNewFolder).c_str(), 0700) == 0 &&
            ::mkdir(stage.m_entry.File(kOldFolder).c_str(), 0700) == 0)
            return true;
        const int error = errno;
        stage.m_entry.Remove();
        errno = error;
        return false;
    }
    Stage() = default;

    std::string NewFolder() const { return m_entry.File(kNewFolder); }
    bool Record(const StagePlan& plan) { return m_entry.Rewrite(RecordLines(plan)); }
    bool ReadPlan(StagePlan& plan) const { return ParsePlan(m_entry.Lines(), plan); }

    // The path a place name stands for.
    std::string PathOf(const std::string& placed) const
    {
        return placed.starts_with(kSetFolder) ? PathInFolder(m_folder, placed.substr(sizeof kSetFolder))
                                              : m_entry.File(placed);
    }
    // Made when its file left where it came from and stands where it went.
    bool WasMade(const Move& move) const { return !NameTaken(PathOf(move.from)) && NameTaken(PathOf(move.to)); }
    // The new set file left the stage: the new set holds the folder.
    bool TookOver(const StagePlan& plan) const
    {
        return !plan.moves.empty() && !NameTaken(PathOf(plan.moves.back().from));
    }

    // Moves back, last first, what moved; false (the stage kept) when one would not go back.
    bool Undo(const StagePlan& plan, CFileSteps& steps) const
    {
        for (auto move = plan.moves.rbegin(); move != plan.moves.rend(); ++move)
            if (WasMade(*move) && (!steps.Next() || !MoveFile(PathOf(move->to), PathOf(move->from), false)))
                return false;
        return true;
    }

    // The stage and exactly what its record names in it (the old files once the new set took over).
    // Its steps are announced but never fail: the set is whole either way.
    bool Remove(CFileSteps& steps)
    {
        if (!m_entry.IsOpen())
            return true;
        RemoveAbandonedSaves(NewFolder());
        RemoveEmptyFolders(NewFolder());
        return m_entry.Remove([&steps](int) {
            steps.Next();
            return true;
        });
    }

    // Ends a replacement its program left: done once the new set took over, else undone.
    void Settle(CFileSteps& steps)
    {
        StagePlan plan;
        if (!ReadPlan(plan))
            return;  // a record we cannot read is left as it is
        if (TookOver(plan) || Undo(plan, steps))
            Remove(steps);
    }

private:
    std::string m_folder;
    CWorkingEntry m_entry;
};

// The moves that swap the old set for the new: the old items and source into the stage, the
// new source and set file into the folder.
StagePlan PlanSwap(const BatchSetPlace& place, const Stage& stage)
{
    StagePlan plan;
    plan.setName = place.name;
    const std::string setFileName = place.name + kBatchSetExtension;
    const std::string krvName = place.name + kBatchKrvExtension;
    for (const std::string& name : BatchSetFileNames(PathInFolder(place.folder, place.name))) {
        if (name == setFileName)
            continue;
        plan.oldSetHadSource = plan.oldSetHadSource || name == krvName;
        plan.moves.push_back({At(kSetFolder, name), At(kOldFolder, name)});
    }
    if (NameTaken(stage.PathOf(At(kNewFolder, krvName))))
        plan.moves.push_back({At(kNewFolder, krvName), At(kSetFolder, krvName)});
    plan.moves.push_back({At(kNewFolder, setFileName), At(kSetFolder, setFileName)});
    return plan;
}

// The set's file a move concerns, as the user knows it.
std::string Blamed(const BatchSetPlace& place, const Move& move)
{
    const std::string& side = move.from.starts_with(kSetFolder) ? move.from : move.to;
    return PathInFolder(place.folder, side.substr(sizeof kSetFolder));
}

// Records the plan, then makes its moves; false with the file that blocked.
bool SwapIn(const BatchSetPlace& place, Stage& stage, const StagePlan& plan, CFileSteps& steps, FileFailure& failure)
{
    if (!steps.Next()) {
        failure = {FileProblem::kDiskError, place.folder, EIO};
        return false;
    }
    if (!stage.Record(plan)) {
        failure = {FileProblemFromErrno(errno, true), place.folder, errno};
        return false;
    }
    for (std::size_t i = 0; i < plan.moves.size(); ++i) {
        const Move& move = plan.moves[i];
        const bool takeOver = i + 1 == plan.moves.size();
        if (!steps.Next()) {
            failure = {FileProblem::kDiskError, Blamed(place, move), EIO};
            return false;
        }
        if (!MoveFile(stage.PathOf(move.from), stage.PathOf(move.to), takeOver)) {
            failure = {FileProblemFromErrno(errno, true), Blamed(place, move), errno};
            return false;
        }
    }
    return true;
}

// A failure noted while writing into the stage, told as the file of the set it stands for.
FileFailure AsSetFile(FileFailure failure, const std::string& stageNew, const std::string& folder)
{
    if (failure.path.compare(0, stageNew.size() + 1, stageNew + "/") == 0)
        failure.path = PathInFolder(folder, failure.path.substr(stageNew.size() + 1));
    return failure;
}

// Writes the new set into the stage; false with the set's file that could not be written.
bool WriteIntoStage(const std::string& setPath, const BatchSetPlace& place, const Stage& stage,
                    const BatchSetWriter& writeNewSet, FileFailure& failure)
{
    ClearFileFailure();
    if (writeNewSet(PathInFolder(stage.NewFolder(), place.name + kBatchSetExtension), BatchSetFilePath(setPath)))
        return true;
    failure = AsSetFile(LastFileFailureOr(BatchSetFilePath(setPath)), stage.NewFolder(), place.folder);
    return false;
}
}  // namespace

bool CheckBatchSetReplaceable(const std::string& setPath, FileFailure& failure)
{
    const BatchSetPlace place = BatchSetPlaceOf(setPath);
    for (const std::string& path : {BatchSetFilePath(setPath), BatchKrvPath(setPath)}) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        if (!S_ISREG(st.st_mode)) {
            failure = {S_ISLNK(st.st_mode) ? FileProblem::kLink : FileProblem::kNotRegular, path, 0};
            return false;
        }
    }
    for (const std::string& name : BatchSetFileNames(setPath))
        if (IsWriteProtected(PathInFolder(place.folder, name))) {
            failure = {FileProblem::kReadOnly, PathInFolder(place.folder, name), 0};
            return false;
        }
    struct stat folder {};
    if (::stat(place.folder.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
        failure = {FileProblem::kFolderMissing, place.folder, 0};
        return false;
    }
    if (::access(place.folder.c_str(), W_OK | X_OK) != 0) {
        failure = {FileProblem::kFolderNotWritable, place.folder, errno};
        return false;
    }
    return true;
}

bool ReplaceBatchSet(const std::string& setPath, const BatchSetWriter& writeNewSet, FileFailure& failure,
                     const FileStepHook& stepHook)
{
    const BatchSetPlace place = BatchSetPlaceOf(setPath);
    const CBatchFolderLock lock(place.folder);
    if (!lock.Held()) {
        failure = lock.Failure();
        return false;
    }
    RecoverBatchSetReplacements(lock);
    if (!CheckBatchSetReplaceable(setPath, failure))
        return false;
    Stage stage;
    if (!Stage::Create(place.folder, place.name, stage)) {
        failure = {FileProblemFromErrno(errno, true), place.folder, errno};
        return false;
    }
    CFileSteps steps(stepHook);
    if (!WriteIntoStage(setPath, place, stage, writeNewSet, failure)) {
        stage.Remove(steps);
        return false;
    }
    const StagePlan plan = PlanSwap(place, stage);
    if (!SwapIn(place, stage, plan, steps, failure)) {
        if (stage.Undo(plan, steps))
            stage.Remove(steps);
        return false;
    }
    stage.Remove(steps);
    return true;
}

void RecoverBatchSetReplacements(const std::string& folder, const FileStepHook& stepHook)
{
    const CBatchFolderLock lock(folder);
    if (lock.Held())
        RecoverBatchSetReplacements(lock, stepHook);
}

void RecoverBatchSetReplacements(const CBatchFolderLock& lock, const FileStepHook& stepHook)
{
    CFileSteps steps(stepHook);
    for (CWorkingEntry& entry : AbandonedWorkingEntries(lock.Folder(), kStageKind)) {
        Stage stage(lock.Folder(), std::move(entry));
        stage.Settle(steps);
    }
}
