/*
 * Holds each thread's last kit error and turns codes into message text. KitFail and
 * KitSetLastError write this thread's slot and KitGetLastError reads it. KitFailureReason prefers
 * the file failure last recorded through FileFailure.h over the bare code when the code is a file
 * error.
 */
#include "platform/kit/KitError.h"

#include "platform/base/FileFailure.h"
#include "platform/base/WorkMeter.h"

namespace {
// Thread-local, so a failure on one thread never shows up as another thread's last error; each
// thread starts at KIT_OK.
thread_local int t_lastError = KIT_OK;
}

int KitGetLastError()
{
    return t_lastError;
}

void KitSetLastError(int error)
{
    t_lastError = error;
}

int KitFail(int error)
{
    t_lastError = error;
    return error;
}

int KitWorkStopError(WorkStop stop)
{
    return stop == WorkStop::kCancelled ? KIT_ERR_CANCELLED : KIT_ERR_UNSUPPORTED;
}

const char* KitErrorText(int error)
{
    switch (error) {
    case KIT_OK: return "no error";
    case KIT_ERR_MEMORY: return "not enough memory";
    case KIT_ERR_FILE_OPEN: return "can't open file";
    case KIT_ERR_READ:
    case KIT_ERR_CORRUPT: return "the file is damaged or truncated";
    case KIT_ERR_WRITE: return "can't save the file";
    case KIT_ERR_BAD_PARAM: return "unknown file type or bad argument";
    case KIT_ERR_TOO_LARGE: return "the picture is larger than the program's limits";
    case KIT_ERR_UNSUPPORTED: return "the file uses a feature that cannot be read";
    case KIT_ERR_CANCELLED: return "the read was cancelled";
    case KIT_ERR_TOO_COSTLY: return "too costly to read";
    case KIT_ERR_NO_READER: return "the picture reader could not start, or stopped before it finished";
    default: return "unknown error";
    }
}

std::string KitFailureReason(int error, const std::string& path)
{
    const FileFailure& failure = LastFileFailure();
    const bool fileError = error == KIT_ERR_FILE_OPEN || error == KIT_ERR_READ || error == KIT_ERR_WRITE;
    // Example: KIT_ERR_READ with a recorded failure on the caller's own path gives only its
    // problem text; on another path, or with no path given, the whole failure with its file; with
    // nothing recorded, the damaged text below.
    if (fileError && failure.problem != FileProblem::kNone)
        return failure.path == path ? FileProblemText(failure.problem, failure.error) : DescribeFileFailure(failure);
    if (error == KIT_ERR_CORRUPT || error == KIT_ERR_READ)
        return FileProblemText(FileProblem::kDamaged);
    return KitErrorText(error);
}
