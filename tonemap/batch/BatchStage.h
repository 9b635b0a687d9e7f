#pragma once
// A set replacement's stage beside the set (BatchSetReplace.h), and how its record's moves are
// made and undone. The set's folder and the stage's "new" and "old" folders are held open; every
// move names a file in one of them, so no link is ever followed. Every move acts on the file its
// record names by identity (device, inode, size): an undo moves back only a file that is still
// the one the stage moved, and a stage whose files are not as it left them is left whole and
// named, never settled by name.

#include "platform/base/FileFailure.h"
#include "platform/base/WorkingEntry.h"
#include "tonemap/batch/BatchStagePlan.h"

#include <string>

inline constexpr char kBatchStageKind[] = "batch-set";

class CBatchStage {
public:
    CBatchStage() = default;
    ~CBatchStage();
    CBatchStage(const CBatchStage&) = delete;
    CBatchStage& operator=(const CBatchStage&) = delete;

    // A new stage for setName in the folder open as folderFd (folder names it).
    bool Create(int folderFd, const std::string& folder, const std::string& setName);
    // Takes an entry a killed program left; false (nothing touched) when its folders are not
    // what a stage holds (a link or a file in their place).
    bool Adopt(int folderFd, const std::string& folder, CWorkingEntry entry);

    std::string NewFolder() const;
    const std::string& Path() const { return m_entry.Path(); }
    // The plan for the stage's record: the set's named files out of the folder, then the new
    // source (when the stage holds one) and set file in, each with its identity.
    StagePlan PlanSwap(const std::string& setName, const std::vector<std::string>& movedOut) const;
    bool Record(const StagePlan& plan) { return m_entry.Rewrite(StageRecordLines(plan)); }

    // Makes one move of the plan; false (errno set) when it would not go.
    bool Make(const StagePlan& plan, std::size_t index) const;
    // Moves back what the plan moved, the old source first in one rename over the new; false
    // with the stage and why when a file is not as the stage left it or would not go back.
    bool Undo(const StagePlan& plan, CFileSteps& steps, FileFailure& failure) const;
    // The stage and exactly what its record names in it. Its steps are announced but never
    // fail: the set is whole either way.
    void Remove(CFileSteps& steps);
    // Ends a replacement its program left: done once the new set took over (the folder synced
    // first), else undone. False, the stage kept, with the stage and why.
    bool Settle(CFileSteps& steps, FileFailure& failure);

private:
    enum class Where { kFrom, kTo, kLost };

    int FdOf(StagePlace place) const;
    bool OpenFolders(int folderFd, bool missingAllowed);
    bool Holds(const StageSpot& spot, const FileIdentity& file) const;
    bool Taken(const StageSpot& spot) const;
    Where Find(const StageMove& move) const;
    bool Move(const StageSpot& from, const StageSpot& to, bool replace) const;
    bool UndoSource(const StagePlan& plan, CFileSteps& steps) const;
    bool SourceUndoable(const StagePlan& plan) const;
    // A file the stage moved out of the folder (or the new source moved in) waits to go back.
    bool HoldsWhatGoesBack(const StagePlan& plan) const;
    FileFailure Failed(FileProblem problem, int error = 0) const { return {problem, m_entry.Path(), error}; }

    std::string m_folder;
    CWorkingEntry m_entry;
    int m_folderFd = -1;
    int m_newFd = -1;
    int m_oldFd = -1;
};
