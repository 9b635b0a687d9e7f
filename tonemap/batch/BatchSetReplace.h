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
// take-over it moves back exactly what moved, after it the stage goes. Moves name regular
// files in the set's folder and the stage's own folders, all held open, so no link is ever
// followed; anything else leaves the stage untouched.
// All of it happens under the folder's lock (BatchFolderLock.h).

#include "platform/base/FileFailure.h"
#include "platform/base/WorkingEntry.h"

#include <functional>
#include <string>

class CBatchFolderLock;

// Writes the new set as setFile (its ".krv" beside it), naming finalSetFile inside as the set file
// it becomes: WriteBatchSet with a given engine.
using BatchSetWriter = std::function<bool(const std::string& setFile, const std::string& finalSetFile)>;

// Whether the set at setPath may go: "S.batch" and "S.krv" are absent or writable regular
// files, no item is write-protected and the folder can be written. failure names the file
// that blocks and why.
bool CheckBatchSetReplaceable(const std::string& setPath, FileFailure& failure);

// Makes the set at setPath (folder + name) the one writeNewSet writes, with no item of the old
// set. False with the blocking file and why (another program holding the folder's lock too);
// then the old set is whole as it was. stepHook is told of each step that changes the folder.
bool ReplaceBatchSet(const std::string& setPath, const BatchSetWriter& writeNewSet, FileFailure& failure,
                     const FileStepHook& stepHook = {});

// Finishes or undoes the replacements killed programs left in the folder, taking it as any
// change does (BatchFolderChange.h); nothing when it cannot be had.
void RecoverBatchSetReplacements(const std::string& folder, const FileStepHook& stepHook = {});
// The same for the holder of the folder's lock; false, with the stage or lock file that kept a
// replacement from settling, when one is left.
bool RecoverBatchSetReplacements(const CBatchFolderLock& lock, FileFailure& failure, const FileStepHook& stepHook = {});
