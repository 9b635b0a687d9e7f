#pragma once
// The imaging kit's error codes and its per-thread last error. Callers pass these codes on
// as their own results: 0 is success.

#include <string>

enum KitErrorCode : int {
    KIT_OK = 0,
    KIT_ERR_MEMORY = 1,       // an allocation failed
    KIT_ERR_FILE_OPEN = 2,    // empty path, or the file cannot be opened or created
    KIT_ERR_READ = 3,         // the source ended early or could not be read
    KIT_ERR_WRITE = 4,        // the destination could not be written
    KIT_ERR_BAD_PARAM = 5,    // missing pixels, a bad argument or an unrecognised file type
    KIT_ERR_CORRUPT = 6,      // the data is not a valid file of its format
    KIT_ERR_TOO_LARGE = 7,    // the picture exceeds the program's size limits
    KIT_ERR_UNSUPPORTED = 8,  // a valid file using a feature the kit does not read
    KIT_ERR_CANCELLED = 9,    // the read was cancelled (nobody wants it any more): not a fault
    KIT_ERR_TOO_COSTLY = 10,  // the reader process went over its processor or memory limit
    KIT_ERR_NO_READER = 11,   // the reader process could not start, or was stopped from outside
};

enum class WorkStop : int;

int KitGetLastError();
void KitSetLastError(int error);
// A short reason for a code, for messages: KIT_ERR_CORRUPT and KIT_ERR_READ give
// "the file is damaged or truncated".
const char* KitErrorText(int error);
// The reason for a failed kit call, for messages: for a file that could not be opened, read or
// written the file and why (FileFailure.h), "the file is damaged" for a damaged one, else the
// code's text. The file is left out when it is the one the caller names (path).
std::string KitFailureReason(int error, const std::string& path = {});
// Sets the last error and returns it: the tail of every kit call.
int KitFail(int error);
// The code of a read its work meter stopped (WorkMeter.h): KIT_ERR_CANCELLED for a cancel, else
// KIT_ERR_UNSUPPORTED (the file asks for far more work than its picture needs).
int KitWorkStopError(WorkStop stop);
