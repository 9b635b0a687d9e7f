#include "tonemap/batch/BatchSetReplace.h"

#include "platform/base/SafeFileWriter.h"
#include "tonemap/batch/BatchFolder.h"
#include "tonemap/batch/BatchFolderChange.h"
#include "tonemap/batch/BatchStage.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
bool IsStageRecord(const RecordLines& lines)
{
    StagePlan plan;
    return ParseStageRecord(lines, plan);
}

// The set's file a move concerns, as the user knows it.
std::string Blamed(const BatchSetPlace& place, const StageMove& move)
{
    const StageSpot& side = move.from.place == StagePlace::kFolder ? move.from : move.to;
    return PathInFolder(place.folder, side.name);
}

// Records the plan, then makes its moves; false with the file that blocked.
bool SwapIn(const BatchSetPlace& place, CBatchStage& stage, const StagePlan& plan, CFileSteps& steps,
            FileFailure& failure)
{
    if (!steps.Next() || !stage.Record(plan)) {
        failure = {FileProblemFromErrno(errno, true), place.folder, errno};
        return false;
    }
    for (std::size_t i = 0; i < plan.moves.size(); ++i) {
        const StageMove& move = plan.moves[i];
        if (!steps.Next() || !stage.Make(plan, i)) {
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
bool WriteIntoStage(const std::string& setPath, const BatchSetPlace& place, const CBatchStage& stage,
                    const BatchSetWriter& writeNewSet, FileFailure& failure)
{
    ClearFileFailure();
    if (writeNewSet(PathInFolder(stage.NewFolder(), place.name + kBatchSetExtension), BatchSetFilePath(setPath)))
        return true;
    failure = AsSetFile(LastFileFailureOr(BatchSetFilePath(setPath)), stage.NewFolder(), place.folder);
    return false;
}

// Whether the set may go: "S.batch" and "S.krv" are absent or writable regular files, no item
// is write-protected and the folder can be written; failure names the file that blocks and why.
bool IsReplaceable(int folderFd, const BatchSetPlace& place, FileFailure& failure)
{
    for (const std::string& name : {place.name + kBatchSetExtension, place.name + kBatchKrvExtension}) {
        struct stat st {};
        if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
            failure = {S_ISLNK(st.st_mode) ? FileProblem::kLink : FileProblem::kNotRegular,
                       PathInFolder(place.folder, name), 0};
            return false;
        }
    }
    for (const std::string& name : BatchSetFileNamesAt(folderFd, place.name)) {
        struct stat st {};
        if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::faccessat(folderFd, name.c_str(), W_OK, 0) != 0)) {
            failure = {FileProblem::kReadOnly, PathInFolder(place.folder, name), 0};
            return false;
        }
    }
    if (::faccessat(folderFd, ".", W_OK | X_OK, 0) != 0) {
        failure = {FileProblem::kFolderNotWritable, place.folder, errno};
        return false;
    }
    return true;
}
}  // namespace

bool ReplaceBatchSet(const std::string& setPath, const BatchSetWriter& writeNewSet, FileFailure& failure,
                     const FileStepHook& stepHook, BatchFolderWait wait)
{
    const BatchSetPlace place = BatchSetPlaceOf(setPath);
    const CBatchFolderChange change(place.folder, wait);
    failure = change.Failure();  // a stage named beside the folder warns
    if (!change.Taken())
        return false;
    if (!IsReplaceable(change.FolderFd(), place, failure))
        return false;
    CBatchStage stage;
    if (!stage.Create(change.FolderFd(), change.Folder(), place.name)) {
        failure = {FileProblemFromErrno(errno, true), place.folder, errno};
        return false;
    }
    CFileSteps steps(stepHook);
    if (!WriteIntoStage(setPath, place, stage, writeNewSet, failure)) {
        stage.Remove(steps);
        return false;
    }
    std::vector<std::string> movedOut = BatchSetFileNamesAt(change.FolderFd(), place.name);
    std::erase(movedOut, place.name + kBatchSetExtension);
    const StagePlan plan = stage.PlanSwap(place.name, movedOut);
    if (!SwapIn(place, stage, plan, steps, failure)) {
        FileFailure stranded;
        if (stage.Undo(plan, steps, stranded))
            stage.Remove(steps);
        return false;
    }
    // The take-over's rename reaches the disk with the folder; only then may the old set go.
    // The new set holds the folder either way: a failed sync keeps the stage for the next look
    // and is told beside the success.
    if (!steps.Next() || !SyncFolderAt(change.FolderFd())) {
        failure = {FileProblemFromErrno(errno, false), place.folder, errno};
        return true;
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
    AbandonedEntries found =
        AbandonedWorkingEntriesAt(lock.FolderFd(), lock.Folder(), kBatchStageKind, IsStageRecord, true);
    // A stage another program holds, or one a failure kept from settling, may settle later:
    // nothing changes beside it. One that is not as its replacement left it (or that an older
    // version recorded) never settles by itself: it is named, and the folder goes on.
    std::vector<FileFailure> blocking = std::move(found.passedBy);
    std::vector<FileFailure> named = std::move(found.older);
    for (CWorkingEntry& entry : found.entries) {
        CBatchStage stage;
        FileFailure unsettled;
        if (!stage.Adopt(lock.FolderFd(), lock.Folder(), std::move(entry)) || stage.Settle(steps, unsettled))
            continue;  // settled, or nothing a replacement of ours could have left
        const bool never = unsettled.problem == FileProblem::kNotAsLeft || unsettled.problem == FileProblem::kOlderRecord;
        (never ? named : blocking).push_back(unsettled);
    }
    failure = !blocking.empty() ? blocking.front() : !named.empty() ? named.front() : FileFailure();
    return blocking.empty();
}
