#pragma once
// Replacing a batch set so that nothing of it is lost on a full disk, a failure or a kill: the
// new set is written into a stage (a working entry beside the old set, WorkingEntry.h), then a
// record of every move to come is put in the stage, whole, before the first: the old set's items
// (and source) into the stage, the new source and then the new set file into place (that last
// rename is the moment the new set takes over). The folder is synced after that rename; only
// then do the stage and the old files go.
// A replacement cut short leaves its stage (or, killed before its first record, a folder the
// next look removes). The next change to the folder (BatchFolderChange.h: a listing, a new
// set, Add to Batch, a removal) settles it first, by its record alone, and only when the
// record is exactly what a replacement of its set writes (BatchStagePlan.h): before the
// take-over it moves back exactly the files that moved (by identity, BatchStage.h), the old
// source first, after it the stage goes. A stage that cannot be settled stays whole and is
// named. All of it happens under the folder's lock (BatchFolderLock.h), through the folder's
// one descriptor.

#include "platform/base/FileFailure.h"
#include "platform/base/WorkingEntry.h"
#include "tonemap/batch/BatchFolderLock.h"

#include <functional>
#include <string>

class CBatchFolderLock;

// Writes the new set as setFile (its ".krv" beside it), naming finalSetFile inside as the set file
// it becomes: WriteBatchSet with a given engine.
using BatchSetWriter = std::function<bool(const std::string& setFile, const std::string& finalSetFile)>;

// Makes the set at setPath (folder + name) the one writeNewSet writes, with no item of the old
// set. False with the blocking file and why (another program holding the folder's lock, a
// stage that could not be settled, the set's files "S.batch" and "S.krv" not writable regular
// files, a write-protected item, a folder that cannot be written); then the old set is whole
// as it was. True once the new set took over; failure then says what only warns (a stage left
// beside the set that is not as its replacement left it, or the folder could not be synced, so
// a power loss might bring the old set back). stepHook is told of each step that changes the
// folder.
bool ReplaceBatchSet(const std::string& setPath, const BatchSetWriter& writeNewSet, FileFailure& failure,
                     const FileStepHook& stepHook = {}, BatchFolderWait wait = BatchFolderWait::kAwhile);

// Finishes or undoes the replacements killed programs left in the folder, taking it as any
// change does (BatchFolderChange.h); nothing when it cannot be had.
void RecoverBatchSetReplacements(const std::string& folder, const FileStepHook& stepHook = {});
// The same for the holder of the folder's lock; false, with the stage (or its lock file) that
// is left unsettled and why, when one that may yet settle is left (a change then waits for
// it). A stage that never settles by itself (its files not as it left them, or recorded by an
// older version) is left whole and named in failure, and the result is true.
bool RecoverBatchSetReplacements(const CBatchFolderLock& lock, FileFailure& failure, const FileStepHook& stepHook = {});
