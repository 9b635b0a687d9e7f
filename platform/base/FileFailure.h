#pragma once
// Why a file could not be read or written, in words a photographer understands, and which
// file blocked it. The file code (safe writer, regular-file reader, the kit's file source)
// notes each refusal for the calling thread, so the message shown after a failed save or
// load names the real culprit ("S.krv", not the "S.batch" the user asked for) and the reason.

#include <string>

enum class FileProblem {
    kNone,
    kMissing,            // nothing of that name
    kLink,               // a link where the program writes only plain files
    kNotRegular,         // a folder, FIFO, device or socket
    kReadOnly,           // the file is write-protected
    kNotReadable,        // the user may not read it
    kFolderNotWritable,  // no new file can be made in its folder
    kFolderMissing,      // its folder does not exist
    kDiskFull,
    kTooLarge,           // larger than the disk or this program takes
    kDamaged,            // the content is not what the format allows
    kNameTooLong,
    kDiskError,          // the disk failed to read or write
    kChanged,            // not the file the program read: changed or replaced since
    kNotAsLeft,          // a change cut short whose files are no longer where it left them
    kOlderRecord,        // a change cut short recorded by an older version of the program
    kOther,              // anything else the system reports (errno kept)
};

struct FileFailure {
    FileProblem problem = FileProblem::kNone;
    std::string path;
    int error = 0;  // errno for kOther
};

// "the disk is full", "it is a link, not a regular file", ...
std::string FileProblemText(FileProblem problem, int error = 0);
// What errno means for a file (creating says a missing or forbidden entry is the folder's fault).
FileProblem FileProblemFromErrno(int error, bool creating);
// "<path>: <reason>"; empty when nothing failed.
std::string DescribeFileFailure(const FileFailure& failure);
// The refusal text with the blocking file and why on a second line: "Can't save the file\nS.krv: the disk is full".
std::string FileFailureMessage(const std::string& text, const FileFailure& failure);

// text with the calling thread's last noted refusal, as FileFailureMessage.
std::string WithFileFailure(const std::string& text);

// The calling thread's last noted refusal. Each open of a file to save or read starts afresh. Noting errno captures it before anything else runs.
void NoteFileFailure(FileProblem problem, const std::string& path, int error = 0);
void NoteFileErrno(int error, const std::string& path, bool creating);
const FileFailure& LastFileFailure();
// The last noted refusal, or, when a write failed without noting one, path's without a reason.
FileFailure LastFileFailureOr(const std::string& path);
void ClearFileFailure();
