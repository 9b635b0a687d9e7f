/*
 * Runs a read request in a separate reader process: Read opens the file here, sends the request
 * with its descriptor to a newly started reader, takes early notes of decoded rows through
 * CPixelTake, then parses the reply and records its error code and any file failure. A per-thread
 * counter lets a thread decode in this process instead, and per-thread limits plus a process-wide
 * executable override serve tests. Every failure becomes a reply holding only a kit error code.
 */
#include "image/ReaderDoor.h"

#include "image/PixelTake.h"
#include "image/ReaderMessage.h"
#include "platform/base/ReadCancel.h"
#include "platform/base/ReaderProcess.h"
#include "platform/base/RegularFile.h"
#include "platform/kit/KitError.h"

#include <mutex>
#include <unistd.h>

namespace {
// A nesting count, so scopes may nest; a thread decodes here while any scope is open, and other
// threads still use readers.
thread_local int t_decodeHere = 0;
// Start at 0 and are sent as they are with every request made on this thread.
thread_local std::uint32_t t_testCpuSeconds = 0;
thread_local std::uint64_t t_testAddressBytes = 0;
// The override is shared by all threads, so it is read and written under this lock; empty means
// the reader's usual executable.
std::mutex g_testReaderLock;
std::string g_testReader;

std::string ReaderExecutable()
{
    const std::lock_guard<std::mutex> hold(g_testReaderLock);
    return g_testReader.empty() ? CReaderProcess::ExecutablePath() : g_testReader;
}

// Descriptors received, closed however the read ends.
struct ReceivedFds {
    std::vector<int> fds;
    ~ReceivedFds() { Close(); }
    void Close() { CReaderProcess::CloseFds(fds); }
};

// Maps how a reader ended without replying to the error the caller sees.
int CodeOfEnd(ReaderEnd end)
{
    switch (end) {
    case ReaderEnd::kCancelled: return KIT_ERR_CANCELLED;
    case ReaderEnd::kOverCpu: return KIT_ERR_TOO_COSTLY;
    // A reader that falls over on its own fell over on the file.
    case ReaderEnd::kCrashed: return KIT_ERR_CORRUPT;
    default: return KIT_ERR_NO_READER;
    }
}

enum class Answer { kReply, kGone, kRefused };

// Takes the notes of rows decoded that come first, as they come, up to the reply (kReply, bytes
// hold it); kGone when the reader ended without one, kRefused when a note was refused.
Answer AwaitReply(CReaderProcess& reader, CPixelTake& take, std::vector<std::uint8_t>& bytes,
                  ReceivedFds& received, const std::shared_ptr<CReadCancel>& cancel)
{
    // Each round first closes the descriptors of the previous message; notes of rows are taken and
    // the loop goes on, and the first message that is not a note is the reply.
    for (;;) {
        received.Close();
        if (!reader.Receive(bytes, received.fds, cancel))
            return Answer::kGone;
        switch (take.TakeEarly(bytes)) {
        case CPixelTake::Early::kNotANote: return Answer::kReply;
        case CPixelTake::Early::kRefused: return Answer::kRefused;
        case CPixelTake::Early::kTaken: break;
        }
    }
}

// Why taking the pixels failed.
int TakeFailure(const CPixelTake& take, bool cancelled)
{
    // Cancellation wins over running out of memory; anything else counts as the reader failing.
    return cancelled || take.Cancelled() ? KIT_ERR_CANCELLED
           : take.OutOfMemory()          ? KIT_ERR_MEMORY
                                         : KIT_ERR_NO_READER;
}

ReadReply Failed(int code)
{
    ReadReply reply;
    reply.code = KitFail(code);
    return reply;
}
}  // namespace

CDecodeHereScope::CDecodeHereScope() { ++t_decodeHere; }
CDecodeHereScope::~CDecodeHereScope() { --t_decodeHere; }
bool DecodesHere() { return t_decodeHere > 0; }

void CReaderDoor::SetLimitsForTesting(std::uint32_t cpuSeconds, std::uint64_t addressBytes)
{
    t_testCpuSeconds = cpuSeconds;
    t_testAddressBytes = addressBytes;
}

void CReaderDoor::SetReaderForTesting(const std::string& executable)
{
    const std::lock_guard<std::mutex> hold(g_testReaderLock);
    g_testReader = executable;
}

ReadReply CReaderDoor::Read(const ReadRequest& asked, const std::string& path)
{
    const std::shared_ptr<CReadCancel> cancel = CurrentReadCancel();
    // A read already cancelled starts no reader.
    if (cancel && cancel->Cancelled())
        return Failed(KIT_ERR_CANCELLED);
    // The file is opened here and handed over as a descriptor, so the reader never opens the path.
    const int file = OpenRegularFileDescriptor(path);
    if (file < 0)
        return Failed(KIT_ERR_FILE_OPEN);
    ReadRequest request = asked;
    request.opened = path;
    request.cpuSeconds = t_testCpuSeconds;
    request.addressBytes = t_testAddressBytes;
    CReaderMessage message;
    request.Write(message);

    const std::string executable = ReaderExecutable();
    // The next read's reader starts once this read is over: started while this one decodes, it
    // took processor time and fresh pages from it.
    const struct NextReaderAhead {
        const std::string& executable;
        ~NextReaderAhead() { CReaderProcess::StartNextAhead(executable); }
    } nextAhead{executable};
    CReaderProcess reader;
    const bool sent = reader.Start(executable) && reader.Send(message.Bytes(), {file});
    ::close(file);
    std::vector<std::uint8_t> bytes;
    ReceivedFds received;
    CPixelTake take(reader, cancel);
    const Answer awaited = sent ? AwaitReply(reader, take, bytes, received, cancel) : Answer::kGone;
    if (awaited == Answer::kGone) {
        // A reader that is still running is finished first, so End tells how it stopped.
        if (reader.End() == ReaderEnd::kRunning)
            reader.Finish();
        return Failed(CodeOfEnd(reader.End()));
    }
    if (awaited == Answer::kRefused) {
        reader.Dismiss();
        return Failed(TakeFailure(take, false));
    }
    ReadReply reply;
    CReaderMessage answer(std::move(bytes));
    const bool understood = ReadReplyFrom(answer, take, reply);
    // Taken before the reader is dismissed, so a cancellation is reported as such when the reply
    // cannot be understood.
    const bool cancelled = reader.End() == ReaderEnd::kCancelled;
    reader.Dismiss();
    if (!understood)
        return Failed(TakeFailure(take, cancelled));
    // An earlier file failure is cleared so only this reply's is seen; the reply's code becomes
    // the last error.
    ClearFileFailure();
    if (reply.failure.problem != FileProblem::kNone)
        NoteFileFailure(reply.failure.problem, reply.failure.path, reply.failure.error);
    KitSetLastError(reply.code);
    return reply;
}
