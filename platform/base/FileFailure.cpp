/*
 * Keeps the last file failure of each thread and turns it into text for the user: an errno maps to
 * a problem kind, the kind maps to a sentence, and the path goes in front. Callers note a failure
 * with NoteFileFailure or NoteFileErrno, then build a message with WithFileFailure.
 * ClearFileFailure resets the record so an old failure does not attach to a later message.
 */
#include "platform/base/FileFailure.h"

#include <cerrno>
#include <cstring>

namespace {
// Being thread_local, a failure noted on one thread never appears in another thread's messages.
thread_local FileFailure t_lastFailure;
}  // namespace

std::string FileProblemText(FileProblem problem, int error)
{
    switch (problem) {
    case FileProblem::kNone: return {};
    case FileProblem::kMissing: return "the file does not exist";
    case FileProblem::kLink: return "it is a link, not a regular file";
    case FileProblem::kNotRegular: return "it is not a regular file";
    case FileProblem::kReadOnly: return "the file is read-only";
    case FileProblem::kNotReadable: return "you are not allowed to read the file";
    case FileProblem::kFolderNotWritable: return "the folder can't be written";
    case FileProblem::kFolderMissing: return "the folder does not exist";
    case FileProblem::kDiskFull: return "the disk is full";
    case FileProblem::kTooLarge: return "the file is too large";
    case FileProblem::kDamaged: return "the file is damaged";
    case FileProblem::kNameTooLong: return "the name is too long";
    case FileProblem::kDiskError: return "the disk could not be read or written";
    case FileProblem::kChanged: return "it changed since the program read it";
    case FileProblem::kNotAsLeft:
        return "a change cut short left it, and the files it moved are not as it left them";
    case FileProblem::kOlderRecord: return "a change cut short left it, recorded by an older version of the program";
    case FileProblem::kOther: break;
    }
    // kOther, or any value outside the listed kinds, falls back to the system's text for error, or
    // to a generic sentence when no errno was kept.
    return error != 0 ? std::string(std::strerror(error)) : std::string("the file could not be used");
}

FileProblem FileProblemFromErrno(int error, bool creating)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT: return FileProblem::kDiskFull;
    case EFBIG: return FileProblem::kTooLarge;
    case ELOOP: return FileProblem::kLink;
    case EISDIR:
    case ENXIO:
    case ENODEV: return FileProblem::kNotRegular;
    case ENAMETOOLONG: return FileProblem::kNameTooLong;
    case EIO: return FileProblem::kDiskError;
    case ENOTDIR: return FileProblem::kFolderMissing;
    // When creating a file, a missing path element is taken to be the folder; when opening one, it
    // is the file itself.
    case ENOENT: return creating ? FileProblem::kFolderMissing : FileProblem::kMissing;
    case EROFS: return creating ? FileProblem::kFolderNotWritable : FileProblem::kReadOnly;
    case EACCES:
    // Access refused while creating is put down to the folder's permissions; otherwise to the
    // file's.
    case EPERM: return creating ? FileProblem::kFolderNotWritable : FileProblem::kNotReadable;
    default: return FileProblem::kOther;
    }
}

std::string DescribeFileFailure(const FileFailure& failure)
{
    if (failure.problem == FileProblem::kNone)
        return {};
    const std::string why = FileProblemText(failure.problem, failure.error);
    return failure.path.empty() ? why : failure.path + ": " + why;
}

std::string FileFailureMessage(const std::string& text, const FileFailure& failure)
{
    const std::string detail = DescribeFileFailure(failure);
    // For the text "Could not save." and a full disk on "a.tif", the message reads "Could not
    // save.\na.tif: the disk is full"; with no failure noted, it is the text alone.
    return detail.empty() ? text : text + "\n" + detail;
}

std::string WithFileFailure(const std::string& text)
{
    return FileFailureMessage(text, t_lastFailure);
}

void NoteFileFailure(FileProblem problem, const std::string& path, int error)
{
    t_lastFailure = {problem, path, error};
}

void NoteFileErrno(int error, const std::string& path, bool creating)
{
    NoteFileFailure(FileProblemFromErrno(error, creating), path, error);
}

const FileFailure& LastFileFailure()
{
    return t_lastFailure;
}

FileFailure LastFileFailureOr(const std::string& path)
{
    if (t_lastFailure.problem != FileProblem::kNone)
        return t_lastFailure;
    // With nothing noted, callers still get a failure that names the path and is described by the
    // generic sentence.
    return {FileProblem::kOther, path, 0};
}

void ClearFileFailure()
{
    t_lastFailure = {};
}
