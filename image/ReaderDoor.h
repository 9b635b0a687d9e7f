#pragma once
// The one door for outside pictures: every decode of a file the user names or the program
// finds runs in a reader process of the program's own (CReaderProcess), under limits the
// kernel keeps, never in the program itself. The program opens the file, hands the reader the
// open descriptor, and copies the pixels straight out of the reader's memory into its own
// (PixelTake.h); a raised cancel request (ReadCancel.h) on the calling thread kills the reader
// at once.
//
// The reader process runs the same functions with decoding here (CDecodeHereScope), as do the
// fuzz targets and the tests of the decoders themselves.

#include <cstdint>
#include <string>

#include "image/ReaderRequest.h"

// While it lives, reads on this thread decode in this process.
class CDecodeHereScope {
public:
    CDecodeHereScope();
    ~CDecodeHereScope();
    CDecodeHereScope(const CDecodeHereScope&) = delete;
    CDecodeHereScope& operator=(const CDecodeHereScope&) = delete;
};
bool DecodesHere();

class CReaderDoor {
public:
    // Runs the request in a reader on the file at path (the file the reader gets: it may differ
    // from the request's name, as a ".krv" file's preview does). reply.code is the kit's error:
    // the reader's own, KIT_ERR_FILE_OPEN when the program cannot open the file,
    // KIT_ERR_CANCELLED after a cancel, KIT_ERR_TOO_COSTLY past a limit, KIT_ERR_NO_READER when
    // the reader could not start or was killed from outside. The calling thread's last kit error
    // and file refusal are set as the reader left them.
    static ReadReply Read(const ReadRequest& request, const std::string& path);

    // Limits every reader started on this thread takes instead of its own (0, 0: its own).
    static void SetLimitsForTesting(std::uint32_t cpuSeconds, std::uint64_t addressBytes);
    // The executable every reader started from now on runs instead of the program's own (empty:
    // the program's own), whatever thread reads, so a test can put a misbehaving reader behind
    // the door.
    static void SetReaderForTesting(const std::string& executable);
};
