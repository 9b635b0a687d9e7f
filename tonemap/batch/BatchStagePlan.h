#pragma once
// What a set replacement's stage records (BatchSetReplace.h): the set, whether the old set had
// a source, every move in order with the identity of the file it moves (device, inode, size),
// and the files and folders the stage may hold. Read back, a
// record is taken only when it is exactly what a replacement of that set writes: the set's
// own items and source from the folder to "old/", "new/<set>.krv" and then, last,
// "new/<set>.batch" into the folder; "new/" and "old/" as its folders; the new set's files
// and the moved ones as its files. Anything else refuses the whole record. Records of an
// earlier version hold moves without identities: they are read, so that they can be named,
// but never acted on.

#include "platform/base/FileIdentity.h"
#include "platform/base/WorkingEntry.h"

#include <string>
#include <vector>

// Where a move's file stands: the set's folder, or the stage's two folders.
enum class StagePlace { kFolder, kNew, kOld };

struct StageSpot {
    StagePlace place = StagePlace::kFolder;
    std::string name;  // a file name, no "/"
    bool operator==(const StageSpot&) const = default;
};

struct StageMove {
    StageSpot from;
    StageSpot to;
    FileIdentity file;  // device, inode and size of the file it moves
};

struct StagePlan {
    std::string setName;
    bool oldSetHadSource = false;
    std::vector<StageMove> moves;  // the last one puts the new set file in place
    bool identified = true;        // every move names its file's identity
};

// The record's lines: the set, the stage's contents and, once known, the moves.
RecordLines StageRecordLines(const StagePlan& plan);
// The plan of a record a replacement of its set wrote; false for anything else.
bool ParseStageRecord(const RecordLines& lines, StagePlan& plan);
// The place's folder inside the stage ("new", "old"); "" for the set's folder.
const char* StageFolderName(StagePlace place);
