#include "tonemap/batch/BatchSetReplace.h"

#include "platform/base/FolderAt.h"
#include "platform/base/SafeFileWriter.h"
#include "tonemap/batch/BatchFolder.h"
#include "tonemap/batch/BatchFolderChange.h"
#include "tonemap/batch/BatchStagePlan.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr char kStageKind[] = "batch-set";

void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Renames without putting anything over a file in the way (unless replacing is the point);
// where the file system cannot say, the way is checked first. No link is followed: the
// names are in folders open as descriptors.
bool MoveFileAt(int fromFd, const std::string& from, int toFd, const std::string& to, bool replace)
{
    if (replace)
        return ::renameat(fromFd, from.c_str(), toFd, to.c_str()) == 0;
    if (::renameat2(fromFd, from.c_str(), toFd, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat st {};
    if (::fstatat(toFd, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(fromFd, from.c_str(), toFd, to.c_str()) == 0;
}

// A save killed between its last two steps may leave an empty folder in the stage, which only
// this program writes: such a folder may go (one that holds anything stays).
void RemoveEmptyFolders(int folderFd)
{
    for (const std::string& name : NamesInFolder(folderFd).value_or(std::vector<std::string>())) {
        struct stat st {};
        if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
            ::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR);
    }
}

bool IsStageRecord(const RecordLines& lines)
{
    StagePlan plan;
    return ParseStageRecord(lines, plan);
}

// A replacement's stage beside the set, and how its record's moves are made and undone. The
// set's folder and the stage's two folders are held open; every move names a file in one of them.
class Stage {
public:
    Stage() = default;
    ~Stage()
    {
        for (int* fd : {&m_folderFd, &m_newFd, &m_oldFd})
            CloseFd(*fd);
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    bool Create(const std::string& folder, const std::string& setName)
    {
        m_folder = folder;
        StagePlan plan;
        plan.setName = setName;
        if (!m_entry.Create(folder, kStageKind, StageRecordLines(plan)))
            return false;
        if (::mkdirat(m_entry.Fd(), StageFolderName(StagePlace::kNew), 0700) == 0 &&
            ::mkdirat(m_entry.Fd(), StageFolderName(StagePlace::kOld), 0700) == 0 && OpenFolders(false))
            return true;
        const int error = errno;
        m_entry.Remove();
        errno = error;
        return false;
    }

    // Takes an entry a killed program left; false (nothing touched) when its folders are not
    // what a stage holds (a link or a file in their place).
    bool Adopt(const std::string& folder, CWorkingEntry entry)
    {
        m_folder = folder;
        m_entry = std::move(entry);
        return OpenFolders(true);
    }

    std::string NewFolder() const { return m_entry.File(StageFolderName(StagePlace::kNew)); }
    bool Record(const StagePlan& plan) { return m_entry.Rewrite(StageRecordLines(plan)); }
    bool ReadPlan(StagePlan& plan) const { return ParseStageRecord(m_entry.Lines(), plan); }
    int FolderFd() const { return m_folderFd; }

    bool Taken(const StageSpot& spot) const
    {
        struct stat st {};
        const int fd = FdOf(spot.place);
        return fd >= 0 && ::fstatat(fd, spot.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    }
    // Nothing or a regular file at the spot: only those are ever moved.
    bool HoldsNothingStrange(const StageSpot& spot) const
    {
        struct stat st {};
        const int fd = FdOf(spot.place);
        return fd < 0 || ::fstatat(fd, spot.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISREG(st.st_mode);
    }
    bool Move(const StageSpot& from, const StageSpot& to, bool replace) const
    {
        const int fromFd = FdOf(from.place);
        const int toFd = FdOf(to.place);
        if (fromFd < 0 || toFd < 0) {
            errno = ENOENT;
            return false;
        }
        return MoveFileAt(fromFd, from.name, toFd, to.name, replace);
    }

    // Made when its file left where it came from and stands where it went.
    bool WasMade(const StageMove& move) const { return !Taken(move.from) && Taken(move.to); }
    // The new set file left the stage: the new set holds the folder.
    bool TookOver(const StagePlan& plan) const { return !plan.moves.empty() && !Taken(plan.moves.back().from); }

    // Moves back, last first, what moved; false (the stage kept) when one would not go back.
    bool Undo(const StagePlan& plan, CFileSteps& steps) const
    {
        for (auto move = plan.moves.rbegin(); move != plan.moves.rend(); ++move)
            if (WasMade(*move) && (!steps.Next() || !Move(move->to, move->from, false)))
                return false;
        return true;
    }

    // The stage and exactly what its record names in it (the old files once the new set took over).
    // Its steps are announced but never fail: the set is whole either way.
    bool Remove(CFileSteps& steps)
    {
        if (!m_entry.IsOpen())
            return true;
        if (m_newFd >= 0) {
            RemoveAbandonedSavesAt(m_newFd, NewFolder());
            RemoveEmptyFolders(m_newFd);
        }
        return m_entry.Remove([&steps](int) {
            steps.Next();
            return true;
        });
    }

    // Ends a replacement its program left: done once the new set took over, else undone. False
    // with the stage when a move would not go back.
    bool Settle(CFileSteps& steps, FileFailure& failure)
    {
        StagePlan plan;
        if (!ReadPlan(plan))
            return true;  // not a stage's record: never taken
        // A replacement moves regular files only: anything else in a move's way means the
        // stage is not what one of ours left, and it is left as it is.
        for (const StageMove& move : plan.moves)
            for (const StageSpot* spot : {&move.from, &move.to})
                if (!HoldsNothingStrange(*spot))
                    return true;
        if (!TookOver(plan) && !Undo(plan, steps)) {
            failure = {FileProblemFromErrno(errno, true), m_entry.Path(), errno};
            return false;
        }
        SyncFolder(m_folder);
        Remove(steps);
        return true;
    }

private:
    int FdOf(StagePlace place) const
    {
        return place == StagePlace::kFolder ? m_folderFd : place == StagePlace::kNew ? m_newFd : m_oldFd;
    }

    // The set's folder and the stage's "new" and "old"; a missing stage folder (a program
    // killed before making it) is no place for any file, a link or a file there refuses it.
    bool OpenFolders(bool missingAllowed)
    {
        m_folderFd = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_folderFd < 0)
            return false;
        for (auto [place, fd] : {std::pair{StagePlace::kNew, &m_newFd}, std::pair{StagePlace::kOld, &m_oldFd}}) {
            *fd = OpenFolderAt(m_entry.Fd(), StageFolderName(place));
            if (*fd < 0 && !(missingAllowed && errno == ENOENT))
                return false;
        }
        return true;
    }

    std::string m_folder;
    CWorkingEntry m_entry;
    int m_folderFd = -1;
    int m_newFd = -1;
    int m_oldFd = -1;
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
        plan.moves.push_back({{StagePlace::kFolder, name}, {StagePlace::kOld, name}});
    }
    if (stage.Taken({StagePlace::kNew, krvName}))
        plan.moves.push_back({{StagePlace::kNew, krvName}, {StagePlace::kFolder, krvName}});
    plan.moves.push_back({{StagePlace::kNew, setFileName}, {StagePlace::kFolder, setFileName}});
    return plan;
}

// The set's file a move concerns, as the user knows it.
std::string Blamed(const BatchSetPlace& place, const StageMove& move)
{
    const StageSpot& side = move.from.place == StagePlace::kFolder ? move.from : move.to;
    return PathInFolder(place.folder, side.name);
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
        const StageMove& move = plan.moves[i];
        const bool takeOver = i + 1 == plan.moves.size();
        if (!steps.Next()) {
            failure = {FileProblem::kDiskError, Blamed(place, move), EIO};
            return false;
        }
        if (!stage.Move(move.from, move.to, takeOver)) {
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
    const CBatchFolderChange change(place.folder);
    if (!change.Taken()) {
        failure = change.Failure();
        return false;
    }
    if (!CheckBatchSetReplaceable(setPath, failure))
        return false;
    Stage stage;
    if (!stage.Create(place.folder, place.name)) {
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
    // The take-over's rename reaches the disk with the folder; only then may the old set go.
    if (!SyncFolder(place.folder)) {
        failure = {FileProblemFromErrno(errno, false), place.folder, errno};
        return false;
    }
    stage.Remove(steps);
    return true;
}

void RecoverBatchSetReplacements(const std::string& folder, const FileStepHook& stepHook)
{
    const CBatchFolderChange change(folder, BatchFolderWait::kAwhile, stepHook);
}

bool RecoverBatchSetReplacements(const CBatchFolderLock& lock, FileFailure& failure, const FileStepHook& stepHook)
{
    CFileSteps steps(stepHook);
    // Holding the folder, this program is the only one that may settle its stages, also where
    // the file system keeps no locks.
    AbandonedEntries found = AbandonedWorkingEntries(lock.Folder(), kStageKind, IsStageRecord, true);
    bool settled = found.passedBy.empty();
    if (!settled)
        failure = found.passedBy.front();
    for (CWorkingEntry& entry : found.entries) {
        Stage stage;
        FileFailure blocked;
        if (!stage.Adopt(lock.Folder(), std::move(entry)) || stage.Settle(steps, blocked))
            continue;  // settled, or nothing a replacement of ours could have left
        if (settled)
            failure = blocked;
        settled = false;
    }
    return settled;
}
