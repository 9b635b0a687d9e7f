#pragma once
// Replacing a batch set so that nothing of it is lost on a full disk, a failure or a kill: the
// new set is written into a hidden stage folder beside the old one, the old set's items (and
// source) are moved into the stage, the new source and then the new set file are renamed into
// place (that last rename is the moment the new set takes over), and only then does the stage
// with the old files go. A replacement cut short by a kill leaves its stage behind; the next
// look at the folder finishes it (new set file in place) or undoes it (not yet).

#include "platform/base/FileFailure.h"

#include <functional>
#include <string>

// Writes the new set as setFile (its ".krv" beside it), naming finalSetFile inside as the set file
// it becomes: WriteBatchSet with a given engine.
using BatchSetWriter = std::function<bool(const std::string& setFile, const std::string& finalSetFile)>;
// Called before each step that changes the folder; false makes that step fail. Tests use it.
using BatchReplaceStepHook = std::function<bool(int step)>;

// Whether the set at setPath may go: "S.batch" and "S.krv" are absent or writable regular
// files, no item is write-protected and the folder can be written. failure names the file
// that blocks and why.
bool CheckBatchSetReplaceable(const std::string& setPath, FileFailure& failure);

// Makes the set at setPath (folder + name) the one writeNewSet writes, with no item of the old
// set. False with the blocking file and why; then the old set is whole as it was.
bool ReplaceBatchSet(const std::string& setPath, const BatchSetWriter& writeNewSet, FileFailure& failure,
                     const BatchReplaceStepHook& stepHook = {});

// Finishes or undoes the replacements a killed program left in the folder (those still under
// way in a live program are left alone).
void RecoverBatchSetReplacements(const std::string& folder);
